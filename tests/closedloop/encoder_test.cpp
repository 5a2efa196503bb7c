// The encoder information page, opened from the second fully-closed page:
// both sequences against the simulated amplifier, whose encoder items answer
// only while the parameter block holds the page's block value, and the
// block setting written back on every way out.
#include "clfixture.h"

namespace {

using namespace cltest;
using closedloop::closedreinf_frm;

// Opens the encoder page from the second fully-closed page, then judges each sequence by the
// message numbers shown, the frames the simulator logged and the block setting left in the
// amplifier.
class Encoder : public ClFixture {
  protected:
    // The default type matters to the expected frames: type 10 keeps its block in parameter 19,
    // hex 13, while type 11 would use 40, hex 28. Returns null when either page does not open.
    closedreinf_frm* OpenEncoder(int type = 10) {
        StartKind(type, 2, 0x000C);
        if (!OpenPage(12))
            return nullptr;
        page->Command5->click();
        Settle();
        enc = Find<closedreinf_frm>(closedloop::EncName);
        // Traffic and messages from opening the pages are dropped, so exact comparisons start at
        // the test's own click.
        amp_->ClearLog();
        msgs.shown.clear();
        return enc;
    }
    // Asks the simulator rather than the page, so a restore counts only if the amplifier took it.
    quint32 Block() const {
        sim::Item it;
        amp_->GetParam(0, Blk(), it);
        return it.raw;
    }
    // The requests in order, "cmd data".
    QStringList Seq() const {
        QStringList out;
        for (const auto& e : amp_->Log())
            out << QString::fromLatin1(e.cmd + ' ' + e.data);
        return out;
    }
    QPointer<closedreinf_frm> enc;
};

TEST_F(Encoder, ReadOpensTheBlockReadsBothItemsAndRestoresIt) {
    ASSERT_TRUE(OpenEncoder());
    // A monitor still polling would mix its own frames into the exact sequence expected below.
    EXPECT_FALSE(page->Timer1->isActive()) << "the page's monitor stops first";
    amp_->SetParam(0, FCENC1, {'0', '0', 0x001A});
    amp_->SetParam(0, FCENC2, {'0', '0', 0x0007});
    enc->Command1[0]->click();
    Settle();
    // 6E reads and EE writes: the setting of 13 is fetched, replaced by BEAD, items 3E and 3F (62
    // and 63) are read, and the fetched 000C goes back.
    EXPECT_EQ(Seq(), QStringList({"6E 13", "EE 130000BEAD", "6E 3E", "6E 3F", "EE 130000000C"}));
    EXPECT_EQ(msgs.Numbers(), QStringList({"9502", "9503", "9504"}));
    EXPECT_EQ(enc->Text1[0]->text(), "001A");
    EXPECT_EQ(enc->Text1[1]->text(), "0007");
    EXPECT_EQ(Block(), 0x000Cu);
}

TEST_F(Encoder, CancelAndFailuresStillRestoreTheBlock) {
    struct Case {
        const char* name;
        bool cancel;
        bool fail;          // the second item read fails
        const char* msgs;
    } cases[] = {
        {"cancel", true, false, "9502 9503 9508"},
        {"failure", false, true, "9502 9503 0002"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(OpenEncoder());
        msgs.Answer(platform::IdOk);
        // The queued answers are used in order: the first for 9502, this one for 9503.
        msgs.Answer(c.cancel ? platform::IdCancel : platform::IdOk);
        if (c.fail) {
            // Three answers of the block sequence, then a refused read.
            amp_->PushFault({}, 3);
            // The three good answers serve "6E 13", "EE 130000BEAD" and "6E 3E", so the refusal
            // meets "6E 3F".
            amp_->PushFault({sim::FaultKind::ErrorLetter, 'E'}, 4);
        }
        enc->Command1[0]->click();
        Settle();
        EXPECT_EQ(msgs.Numbers().join(' '), QString::fromLatin1(c.msgs)) << Seq().join(" | ").toStdString();
        EXPECT_EQ(Seq().last(), "EE 130000000C") << "the saved setting is written back";
        EXPECT_EQ(Block(), 0x000Cu);
        // Each case needs a fresh program and amplifier. Ending on SetUp leaves the fixture ready
        // for the TearDown that gtest runs after the body.
        TearDown();
        SetUp();
    }
}

TEST_F(Encoder, WriteChecksEntriesWritesAndConfirmsTheReadBack) {
    ASSERT_TRUE(OpenEncoder());
    // An accepted entry is padded to four digits in upper case, 1a becoming 001A; a refused one
    // stays as typed and brings 9513.
    struct Entry {
        const char* typed;
        const char* after;
        const char* msg;
    } entries[] = {{"1a", "001A", ""}, {"12345", "12345", "9513"}, {"8000", "8000", "9513"},
                   {"7f3f", "7F3F", ""}};
    for (const Entry& e : entries) {
        msgs.shown.clear();
        Type(enc->Text1[0], e.typed);
        EXPECT_EQ(enc->Text1[0]->text(), e.after) << e.typed;
        EXPECT_EQ(msgs.Numbers().join(' '), QString::fromLatin1(e.msg)) << e.typed;
    }
    Type(enc->Text1[0], "1a");
    // With the second entry empty, only item 3E may appear in the frames, and 3F is left alone.
    enc->Text1[1]->clear();
    msgs.shown.clear();
    amp_->ClearLog();
    enc->Command1[1]->click();
    Settle();
    EXPECT_EQ(msgs.Numbers(), QStringList({"9501", "9502", "9506", "9507"}));
    EXPECT_EQ(Seq(), QStringList({"6B 00", "6E 13", "EE 130000BEAD", "6E 3E", "6E 3E", "EE 3E0000001A",
                                  "6E 3E", "EE 130000000C"}));
    EXPECT_EQ(enc->Label2[0]->text(), "001A");
    EXPECT_EQ(enc->Label2[1]->text(), "");
    sim::Item it;
    amp_->GetParam(0, FCENC1, it);
    EXPECT_EQ(it.raw, 0x001Au);
}

TEST_F(Encoder, WriteIsRefusedWhileTheServoIsOnAndNeedsAnEntry) {
    ASSERT_TRUE(OpenEncoder());
    enc->Text1[0]->clear();
    enc->Text1[1]->clear();
    enc->Command1[1]->click();
    Settle();
    EXPECT_EQ(msgs.Numbers(), QStringList({"9514"}));
    // The check for an entry comes before any traffic, even the servo query.
    EXPECT_EQ(amp_->FrameCount(), 0);
    amp_->SetServoOn(0, true);
    enc->Text1[1]->setText("0001");
    msgs.shown.clear();
    enc->Command1[1]->click();
    Settle();
    EXPECT_EQ(msgs.Numbers(), QStringList({"9501", "9505"}));
    // The servo query 6B ends the sequence, so the block is never opened and needs no restore.
    EXPECT_EQ(Seq(), QStringList({"6B 00"}));
}

TEST_F(Encoder, CancelledWriteRestoresAndSaysSo) {
    ASSERT_TRUE(OpenEncoder());
    enc->Text1[0]->setText("0002");
    msgs.Answer(platform::IdOk);     // 9501
    msgs.Answer(platform::IdOk);     // 9502
    msgs.Answer(platform::IdCancel); // 9506
    enc->Command1[1]->click();
    Settle();
    // By 9506 the block is already open, so cancelling there must still write 000C back.
    EXPECT_EQ(msgs.Numbers(), QStringList({"9501", "9502", "9506", "9510"}));
    EXPECT_EQ(Seq().last(), "EE 130000000C");
    EXPECT_EQ(Block(), 0x000Cu);
}

TEST_F(Encoder, TheAmplifierRefusesTheItemsOutsideTheBlock) {
    ASSERT_TRUE(OpenEncoder());
    // The peer's own rule, which the sequences rely on.
    sslink::SendCmd("6E", "3E");
    // The block still holds 000C, so the read of 3E is answered with the error letter as the
    // reply's second character.
    EXPECT_EQ(sslink::RecvReply(13).mid(1, 1), "E");
    msgs.shown.clear();
}

} // namespace
