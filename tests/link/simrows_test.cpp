// The committed command table against the simulated amplifier: each type
// has its own block, and the simulator of every kind the settings offer
// (type, model variant and class, with the parameters of the shipped
// definition files) answers every row of it with a good reply of the length
// the row is used with.
#include "kinds.h"
#include "link/cmdtable.h"
#include "link/globals.h"
#include "link/link.h"
#include "link/replycheck.h"
#include "linkfixture.h"
#include "scriptedpresenter.h"
#include "sysfolder.h"

#include <QFile>

#include <set>

using namespace sslink;

namespace {

const int kTypes[] = {1, 2, 3, 4, 5, 6, 7, 8, 10, 11, 12, 13, 14, 15};

class SimRows : public testsupport::LinkFixture {
protected:
    testsupport::TempSysFolder folder;
    testsupport::ScriptedPresenter boxes;

    QByteArray Record(int n) {
        QFile f(folder.File("command.dat"));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        f.seek(qint64(n - 1) * CmdDatRecLen);
        return f.read(CmdDatRecLen);
    }
};

// The rest of a whole request after the data number, by the row's tail tag.
QByteArray Tail(const QByteArray& tag) {
    if (tag == "G")
        return "1EA5";
    if (tag == "W")
        return "00000001";
    if (tag.startsWith('H'))
        return QByteArray(tag.mid(1).toInt(), '0');
    if (tag.startsWith('A'))
        return "00001000" + QByteArray("0012345678").left(tag.mid(1).toInt());
    return {};
}

TEST_F(SimRows, BlocksDoNotOverlap) {
    Link().SysPath = folder.Path();
    std::vector<std::pair<int, int>> blocks;
    for (int type : kTypes) {
        Sys().AmpType = type;
        int first = 0, last = 0;
        CmdBlockGet(first, last);
        ASSERT_LE(first, last) << "type " << type << " has no rows";
        for (const auto& [f, l] : blocks)
            EXPECT_TRUE(last < f || first > l) << "type " << type;
        blocks.emplace_back(first, last);
        QByteArray cmd, dn;
        EXPECT_EQ(CmdItemGet("1001", cmd, dn), 0) << type;
    }
    Sys().AmpType = 9;
    int first = 0, last = 0;
    CmdBlockGet(first, last);
    EXPECT_GT(first, last) << "type 9 has no rows";
}

TEST_F(SimRows, EveryRowIsAnswered) {
    const std::vector<testsupport::Kind> kinds = testsupport::Kinds();
    std::set<int> types;
    for (const testsupport::Kind& k : kinds) {
        SCOPED_TRACE(k.Name().toStdString());
        types.insert(k.type);
        TearDown();
        sim::AmpOptions o;
        o.ampType = k.type;
        o.modelVariant = k.variant;
        o.paraFlag = k.flag;
        o.sysFolder = folder.Path();
        // The unit types with one axis, which the axis rows ask for.
        if (k.type == 12 || k.type == 13) {
            o.stationMode = true;
            o.stations = {0, 1};
        }
        StartLink(o);
        Link().SysPath = folder.Path();
        Sys().Reset();
        Sys().AmpType = k.type;
        int first = 0, last = 0;
        CmdBlockGet(first, last);
        EXPECT_GE(last - first + 1, 19);
        for (int n = first; n <= last; ++n) {
            const QByteArray rec = Record(n);
            const QByteArray cmd = rec.mid(5, 2), dn = rec.mid(8, 2);
            // A row with its own data in columns 11-18 is sent as the table
            // gives it and acknowledged.
            const bool literal = rec[10] != ' ';
            const int length = literal ? 5 : rec.mid(11, 2).trimmed().toInt();
            SendCmd(cmd, literal ? rec.mid(8, 10) : dn + Tail(rec.mid(14, 5).trimmed()));
            const QByteArray r = RecvReply(length);
            EXPECT_EQ(r.size(), length) << rec.left(10).constData();
            EXPECT_EQ(ChkReply("", r), 0) << rec.left(10).constData();
        }
        EXPECT_TRUE(boxes.shown.isEmpty());
    }
    EXPECT_EQ(types, std::set<int>(std::begin(kTypes), std::end(kTypes)))
        << "every type with a block is offered by the settings";
}

TEST_F(SimRows, OperationStatusFeedsTheStatusChecks) {
    sim::AmpOptions o;
    o.ampType = 2;
    StartLink(o);
    Link().SysPath = folder.Path();
    Sys().Reset();
    Sys().AmpType = 2;
    QByteArray cmd, dn;
    ASSERT_EQ(CmdItemGet("1012", cmd, dn), 0);
    struct Case {
        char digit, cause;
        bool ready;
        QStringList messages;
    } cases[] = {{'0', '0', true, {}}, {'1', '0', false, {"0124"}}, {'0', '3', true, {"0045"}}};
    for (const Case& c : cases) {
        boxes.shown.clear();
        Amp().SetOpStatus(0, c.digit, c.cause);
        SendCmd(cmd, dn);
        const QByteArray r = RecvReply(9);
        ASSERT_EQ(ChkReply("", r), 0);
        EXPECT_EQ(ChkStatDigit(r), c.ready);
        const QString cause = QString::fromLatin1(r.mid(5, 1));
        if (cause != "0")
            StopCauseMsg(cause);
        EXPECT_EQ(boxes.Numbers(), c.messages);
    }
}

} // namespace
