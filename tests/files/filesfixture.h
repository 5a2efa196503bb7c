#pragma once
// The program as it is wired, on the simulated amplifier, with the file
// dialog answered by the test: the parameter list opened from its menu item
// and its values read, File Save and File Open from the main window's menu.
#include "params/paramet.h"
#include "programfixture.h"
#include "scripteddialog.h"

#include <QApplication>
#include <QFile>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>

#include <ostream>

namespace filestest {

class WiredFiles : public testsupport::WiredProgram {
  protected:
    void Start(int type) {
        StartWired(type, 0, {},
                   type == 12 || type == 13 ? std::vector<int>{0, 1} : std::vector<int>{});
    }
    QWidget* Menu(int array, int index, const char* form) {
        return MenuOpen(array, index, QLatin1String(form));
    }
    void File(int item, const QString& path) { FileMenu(files, item, path); }
    void Write(const QString& path, const QByteArray& bytes) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    static QByteArray Slurp(const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    void SetPara(int no, char f1, char f2, qint32 value) {
        amp_->SetParam(sta, no, {f1, f2, quint32(value) & 0xFFFFFFu});
    }

    testsupport::ScriptedFileDialog files;
    QTemporaryDir dir;
};

// ---- parameter files (.prm, .pri) -----------------------------------------------

inline QStringList Grid(const ssparams::paramet_frm& w) {
    QStringList out;
    for (int r = 1; r < w.Rows(); ++r) {
        QStringList row;
        for (int c = 0; c < 5; ++c)
            row << w.Cell(r, c);
        out << row.join('|');
    }
    return out;
}

struct ListKind {
    int type;
    const char* ext;
    int item; // of the Parameters menu
};
inline void PrintTo(const ListKind& k, std::ostream* os) {
    *os << "type " << k.type;
}

class ParameterFiles : public WiredFiles, public ::testing::WithParamInterface<ListKind> {
  protected:
    ssparams::paramet_frm* OpenList(int item = 0) {
        auto* w = qobject_cast<ssparams::paramet_frm*>(Menu(6, item, "paramet_frm"));
        if (w)
            w->Command1[2]->click(); // read all
        return w;
    }
};

} // namespace filestest
