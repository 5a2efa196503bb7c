// The save and read batch of the parameter-set dialog: every selected
// station column of the multi-station window goes to its own parameter file
// in the current folder, or is filled from one.
#include "files/ipbox.h"
#include "files/parafile.h"
#include "files/parasetfile.h"
#include "files/parasv.h"
#include "link/checks.h"
#include "link/globals.h"
#include "link/messages.h"
#include "link/runerror.h"
#include "params/pararules.h"
#include "platform/filesave.h"
#include "platform/msgbox.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QTableWidget>

#include <algorithm>

namespace ssfiles {

namespace {

constexpr int kParasetStyle = 48;
constexpr int kAsk = 33;
constexpr int kInfo = 64;
const QColor kCyan(0, 255, 255); // FFFF00 in blue-green-red order

struct ParasetHourglass {
    ParasetHourglass() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~ParasetHourglass() { QApplication::restoreOverrideCursor(); }
    ParasetHourglass(const ParasetHourglass&) = delete;
    ParasetHourglass& operator=(const ParasetHourglass&) = delete;
};

QTableWidgetItem* ItemAt(QTableWidget& g, int row, int col) {
    QTableWidgetItem* it = g.item(row, col);
    if (!it)
        g.setItem(row, col, it = new QTableWidgetItem);
    return it;
}

QString CellText(const QTableWidget& g, int row, int col) {
    const QTableWidgetItem* it = g.item(row, col);
    return it ? it->text() : QString();
}

void ShowUnexpected(int number) {
    sslink::MsgShow(QStringLiteral("0039"), QStringLiteral(" %1").arg(number), kParasetStyle);
}

} // namespace

bool StaRecordsRead(const QByteArray& data, std::vector<ParaFileRec>& recs) {
    recs.clear();
    if (!WholeRecords(data))
        return false;
    recs = RecSplit(data);
    for (ParaFileRec& rec : recs) {
        sslink::DotToLocal(rec.Range);
        sslink::DotToLocal(rec.Value);
    }
    return true;
}

void parasv_frm::Command3_Click() {
    StaSetHost* host = StaSetHostFind();
    if (!host)
        return;
    const bool save = SaveMode();
    // The prefix becomes part of every file name: it must name a file of
    // this folder, like a name typed in the name box.
    if (save && !Text1->text().isEmpty() && !ChkFileName(Text1->text()))
        return;
    // Two columns saved under one name would leave one file holding the
    // second column while both columns name it: refused before anything is
    // asked or written.
    if (save) {
        QStringList names;
        for (int k = 1; k <= 8; ++k) {
            if (SelFlag[size_t(k - 1)] != 1)
                continue;
            if (names.contains(FileName(k))) {
                sslink::MsgShow(QStringLiteral("0233"), QStringLiteral("\r\n") + FileName(k),
                                kParasetStyle);
                return;
            }
            names << FileName(k);
        }
    }
    QTableWidget& sg = host->StaGrid();
    QString done, failed, failNo;
    bool asked = false;
    int first = 0;
    for (int k = 1; k <= 8; ++k) {
        if (SelFlag[size_t(k - 1)] != 1)
            continue;
        if (!asked) {
            asked = true;
            if (sslink::MsgShow(save ? QStringLiteral("0127") : QStringLiteral("0128"), QString(),
                                kAsk) != platform::IdOk)
                return;
            if (!save) {
                FixColFlag = 0;
                first = k;
            }
        }
        if (save) {
            if (!PrWrt(k)) {
                failed += QStringLiteral("\r\n") + FileName(k) + QStringLiteral("  ");
                failNo = QStringLiteral("0130");
            }
        } else if (PrRd(k)) {
            host->StaHighlight(false);
            sg.setCurrentCell(std::max(sg.currentRow(), 2), k + 3);
            for (int r = 0; r < 2; ++r)
                ItemAt(sg, r, k + 3)->setBackground(kCyan);
            done += QStringLiteral("\r\n") + CellText(*MSFlexGrid1, 0, k) + QStringLiteral("  ");
        } else {
            failed += QStringLiteral("\r\n") + FileName(k) + QStringLiteral("  ");
            failNo = QStringLiteral("0131");
        }
    }
    if (!asked)
        return;
    if (failNo.isEmpty()) {
        if (!save)
            hide(); // the dialog is gone before the result shows
        sslink::MsgShow(QStringLiteral("0129"), done, kInfo);
        if (save) {
            RefreshFiles();
        } else {
            for (int c = 4; c < sg.columnCount(); ++c)
                for (int r = 0; r < 2; ++r)
                    if (QTableWidgetItem* it = sg.item(r, c))
                        it->setBackground(QBrush());
            host->StaScrollTo(2, first + 3, first >= 5 ? 8 : 4);
        }
    } else {
        sslink::MsgShow(failNo, failed, kParasetStyle);
        RefreshFiles();
    }
    host->StaGridLabel();
    host->StaHighlight(true);
    if (!save && failNo.isEmpty())
        accept();
}

bool parasv_frm::PrWrt(int k) {
    StaSetHost* host = StaSetHostFind();
    if (!host)
        return false;
    ParasetHourglass hg;
    sslink::SysState& s = sslink::Sys();
    bool result = true;
    try {
        const QString name = FileName(k);
        // A column's name comes from the unit name or the name box; either
        // way it must stay a file of this folder.
        if (!ChkFileName(name)) {
            s.UserFilePath.clear();
            return false;
        }
        const QString prefix = Text1->text();
        const QDir here = QDir::current();
        const QString path =
            here.filePath((prefix.isEmpty() ? QString() : prefix + QLatin1Char('_')) + name +
                          Texts[22]);
        s.UserFilePath = path;
        // Whatever the file list shows (its pattern, its prefix filter, a
        // file written earlier in this batch), an existing file is replaced
        // only when the user says so, and then only by a whole new one: it
        // is not deleted before the save.
        const QFileInfo old(path);
        if ((old.exists() || old.isSymLink()) &&
            sslink::MsgShow(QStringLiteral("0126"), name, kAsk) != platform::IdOk)
            result = false;
        if (result) {
            result = ParaFileSave(host->StaForm(), host->StaGrid(), k);
            host->StaFilePath(k) = path;
        }
    } catch (const sslink::RunError& e) {
        ShowUnexpected(e.number());
        result = false;
    }
    s.UserFilePath.clear();
    return result;
}

bool parasv_frm::PrRd(int k) {
    StaSetHost* host = StaSetHostFind();
    if (!host)
        return false;
    ParasetHourglass hg;
    try {
        const QString name = FileName(k);
        QString path = QDir::current().filePath(name + Texts[22]);
        RefreshFiles();
        // The file read is one the list offers: its name before the first
        // "." is the column's, and its extension is the parameter files' in
        // any letter case (a dropped "UP.PRI" is read as it is named). A
        // listed name without "." never matches; one of another extension
        // only is no parameter file, and nothing is read.
        QString found;
        for (int i = 0; i < File1->count(); ++i) {
            const QString listed = File1->item(i)->text();
            const int dot = listed.indexOf(QLatin1Char('.'));
            if (dot < 0 || listed.left(dot) != name || listed.mid(dot).toLower() != Texts[22])
                continue;
            if (found.isEmpty() || listed.mid(dot) == Texts[22])
                found = listed;
        }
        if (!found.isEmpty())
            path = QDir::current().filePath(found);
        sslink::Sys().UserFilePath = path;
        const bool ok = !found.isEmpty() && QFileInfo(path).isFile() && PrFlOpen(k);
        host->StaFilePath(k) = path;
        return ok;
    } catch (const sslink::RunError& e) {
        ShowUnexpected(e.number());
        return false;
    }
}

bool parasv_frm::PrFlOpen(int k) {
    StaSetHost* host = StaSetHostFind();
    if (!host)
        return false;
    const QString path = sslink::Sys().UserFilePath;
    QByteArray data;
    if (!ParaFileReadWhole(path, data))
        return false;
    std::vector<ParaFileRec> recs;
    if (!StaRecordsRead(data, recs)) {
        sslink::MsgShow(QStringLiteral("0138"), QStringLiteral("\r\n") + path, kParasetStyle);
        return false;
    }
    // Each record goes to the row of the number it carries; the fixed
    // columns show the amplifier's own number, name, unit and range,
    // whatever the file's texts say. A file whose numbers or names are not
    // this amplifier's parameters changes nothing.
    const std::vector<StaDefText> defs = host->StaDefTexts();
    ParaPlaces places(defs.size());
    for (size_t p = 0; p < defs.size(); ++p)
        places[p] = {defs[p].Def.has_value(), defs[p].Def ? defs[p].Def->Names : QStringList()};
    std::vector<int> at;
    if (!RecordsPlace(recs, places, path, at))
        return false;
    // The column holds the parameters up to the highest the file carries.
    int count = 0;
    for (int p = 0; p < int(at.size()); ++p)
        if (at[size_t(p)] >= 0)
            count = p + 1;
    host->StaParaCount(k) = count;
    const int needed = count == 0 ? 12 : count + 2;
    QTableWidget& g = host->StaGrid();
    if (g.rowCount() < needed)
        FixColFlag = 0;
    else if (!CellText(g, 2, 1).isEmpty() && g.rowCount() > needed)
        FixColFlag = 1;
    int most = 0;
    for (int c = 1; c <= 8; ++c)
        most = std::max(most, host->StaParaCount(c));
    for (size_t c = 8; c < sslink::Sys().StaParaCount.size(); ++c)
        most = std::max(most, sslink::Sys().StaParaCount[c]);
    if (needed - 2 >= most)
        g.setRowCount(needed);
    for (int j = 2; j < g.rowCount(); ++j) {
        const size_t p = size_t(j - 2);
        const int rec = p < at.size() ? at[p] : -1;
        if (j - 2 >= count) {
            // Past the file's last record the column holds nothing.
            ItemAt(g, j, k + 3)->setText(QString());
            continue;
        }
        const StaDefText d = p < defs.size() ? defs[p] : StaDefText{};
        // A parameter the file has no record of, or one without a value,
        // leaves the column's cell empty: nothing of it is written.
        const QString value = rec >= 0 ? recs[size_t(rec)].Value : QString();
        const bool valued = !value.trimmed().isEmpty();
        if (FixColFlag == 0) {
            const QString cells[] = {d.No, valued ? d.Name : QString()};
            for (int c = 0; c < 2; ++c)
                ItemAt(g, j, c)->setText(cells[c]);
            g.setRowHeight(j, host->StaRowHeight());
        } else if (valued && CellText(g, j, 1).isEmpty()) {
            ItemAt(g, j, 0)->setText(d.No);
            ItemAt(g, j, 1)->setText(d.Name);
        }
        // A row with a value shows its parameter's unit and range from the
        // definitions; where the file lays out the fixed columns, a row
        // without one shows none.
        if (valued || FixColFlag == 0) {
            ItemAt(g, j, 2)->setText(valued ? d.Unit : QString());
            ItemAt(g, j, 3)->setText(valued ? d.Range : QString());
        }
        ItemAt(g, j, k + 3)->setText(ssparams::ParaValueBrought(value, d.Def ? &*d.Def : nullptr));
    }
    FixColFlag = 1;
    return true;
}

} // namespace ssfiles
