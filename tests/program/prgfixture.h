#pragma once
// A fresh program store on a copy of the system folder, with editors kept
// in memory and message boxes answered by the test.
#include "link/globals.h"
#include "link/link.h"
#include "program/prglang.h"
#include "program/prgstore.h"
#include "program/prgwindows.h"
#include "scriptedpresenter.h"
#include "sysfolder.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include <ostream>

#include "qstringprint.h"

namespace prgtest {

using namespace ssprog;

constexpr quint32 STOPW = 0x01000000;

// (line number, message number) of an error entry.
using Err = std::pair<int, QString>;

class PrgFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        sslink::Link().Reset();
        sslink::Sys().Reset();
        sslink::Link().SysPath = sys.Path();
        Prg().Reset();
        win.ed = {};
        win.stepShows = 0;
        win.fileLabel.clear();
        boxes.shown.clear();
        SetPrgWin(&win);
        CmdTblInit();
        PrgClear();
    }
    void TearDown() override {
        SetPrgWin(nullptr);
        Prg().Reset();
    }

    // The text of message `number` as "message.dat" holds it.
    QString MsgText(const QString& number) const {
        QFile f(sys.File("message.dat"));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        for (const QByteArray& l : f.readAll().split('\n'))
            if (l.startsWith(number.toLatin1())) {
                const QList<QByteArray> parts = l.trimmed().split(' ');
                return QString::fromLatin1(parts.mid(2).join(' '));
            }
        ADD_FAILURE() << "no message " << number.toStdString();
        return QString();
    }
    QString Entry(int line, const QString& number) const {
        return QStringLiteral(" %1:").arg(line) + MsgText(number);
    }
    QStringList Entries(const std::vector<Err>& errs) const {
        QStringList l;
        for (const Err& e : errs)
            l << Entry(e.first, e.second);
        return l;
    }
    QStringList& ErrList(int p) { return win.ed[size_t(p)].errList; }

    // Committed words of program q: n steps ending with STOP (n 0: STOP alone).
    static void SetSteps(int q, int n) {
        StepWords& w = Prg().PrgStore[size_t(q)].CommWord;
        w.fill(0);
        for (int k = 0; k + 1 < n; ++k)
            w[size_t(k)] = 0x02000001;
        w[size_t(n > 0 ? n - 1 : 0)] = STOPW;
    }
    static std::vector<quint32> Words(const StepWords& w) {
        std::vector<quint32> v;
        for (quint32 x : w) {
            if (x == 0)
                break;
            v.push_back(x);
        }
        return v;
    }

    testsupport::TempSysFolder sys;
    testsupport::ScriptedPresenter boxes;
    PrgWinMemory win;
};

} // namespace prgtest
