// The first fully-closed page as a person sees it: opened from the diagnosis
// menu, its loop drawn as blocks and arrows with every value in its box,
// every caption whole in its block or its place, no caption over another,
// over an entry, a line or a block's edge; the feedback the amplifier has in force
// drawn as the page's own timer finds it.
#include "clfixture.h"

#include "closedloop/cldiagram.h"

#include <QFontMetrics>
#include <QImage>

namespace {

using namespace cltest;
using closedloop::ClosedDiagram;

class Diagram : public ClFixture {};

// Where label `l` draws its text, in the page: measured with the label's
// own font, the way it lays its text out.
QRect DrawnText(const QLabel* l) {
    const int flags = int(l->alignment()) | (l->wordWrap() ? int(Qt::TextWordWrap) : 0);
    const QRect in = l->contentsRect();
    return l->fontMetrics().boundingRect(in, flags, l->text()).translated(l->pos());
}

bool Crosses(const QLine& s, const QRect& r) {
    const QRect span = QRect(s.p1(), s.p2()).normalized().adjusted(0, 0, 1, 1);
    return span.intersects(r);
}

TEST_F(Diagram, TheFirstPageDrawsItsLoopWithEveryValueInItsPlace) {
    for (int type : {10, 11}) { // type 11 adds the row of the loop in use
        SCOPED_TRACE(testing::Message() << "type " << type);
        StartKind(type, 1, type == 10 ? 0x000C : 0x000A);
        const struct {
            int row, param;
            sim::Item item;
            const char* shown;
        } values[] = {
            {0, FCNUM, {'1', '0', 4096}, "4096"},   {1, FCDEN, {'1', '0', 1000}, "1000"},
            {3, FCERR, {'1', '0', 250}, "250"},     {4, FCFLT, {'1', '0', 7}, "7"},
            {5, FCSEL, {'0', '0', 0x0102}, "0102"}, {6, FCSPD, {'1', '0', 300}, "300"},
            {7, FCPOS, {'1', '0', 20}, "20"},
        };
        for (const auto& v : values)
            amp_->SetParam(0, v.param, v.item);
        amp_->SetFcDirect(0, 0x00, 131072);
        amp_->SetFcEncoder(0, "41", false, true); // the load side in force
        ASSERT_TRUE(OpenPage(11)) << Dump();
        Activate(page);
        ASSERT_TRUE(testsupport::Ticks(page->Timer1)) << "the page's poll on the event loop";
        Settle();
        ClosedDiagram* d = page->Diagram;
        ASSERT_TRUE(d);

        // The values in their boxes, the gear's two in the gear block.
        for (const auto& v : values)
            EXPECT_EQ(page->Text1[size_t(v.row)]->text(), QString::fromLatin1(v.shown)) << v.row;
        EXPECT_EQ(page->Text1[2]->text(), "131072");
        for (int row : {0, 1})
            EXPECT_TRUE(d->Block("Gear").contains(page->Text1[size_t(row)]->geometry())) << row;

        // Every caption of a block whole inside its block.
        const struct {
            QLabel* label;
            const char* block;
        } inBlocks[] = {{page->Label1[1], "Gear"},
                        {page->Label1[2], "Position loop"},
                        {page->Label1[3], "Speed loop"},
                        {page->Label1[4], "Motor"},
                        {page->Label1[5], "Polarity"}};
        for (const auto& b : inBlocks) {
            ASSERT_FALSE(b.label->text().isEmpty()) << b.block;
            const QRect block = d->Block(QString::fromLatin1(b.block)).adjusted(1, 1, -1, -1);
            EXPECT_TRUE(block.contains(DrawnText(b.label)))
                << b.block << ": \"" << b.label->text().toStdString() << "\"";
        }

        // Every text of the drawing whole in its label, clear of the others,
        // of the entries, of the lines and of every block it is not in.
        QList<QLabel*> texts;
        for (QLabel* l : page->findChildren<QLabel*>())
            if (l->isVisibleTo(page) && !l->text().trimmed().isEmpty() &&
                d->geometry().contains(l->geometry()))
                texts << l;
        ASSERT_GE(texts.size(), 20);
        for (QLabel* l : texts) {
            const QRect t = DrawnText(l);
            const std::string name = l->objectName().toStdString();
            EXPECT_TRUE(l->geometry().contains(t)) << name << " is cut";
            for (QLabel* other : texts) {
                if (other != l) {
                    EXPECT_FALSE(t.intersects(DrawnText(other)))
                        << name << " runs into " << other->objectName().toStdString();
                }
            }
            for (const QLineEdit* e : page->Text1) {
                if (e && e->isVisibleTo(page)) {
                    EXPECT_FALSE(t.intersects(e->geometry()))
                        << name << " is under " << e->objectName().toStdString();
                }
            }
            // A label fills its ground: it would hide a line or a block's edge.
            for (const QLine& s : d->Segments())
                EXPECT_FALSE(Crosses(s, l->geometry())) << name << " hides a line";
            for (const QString& b : d->BlockNames()) {
                const QRect r = d->Block(b);
                EXPECT_TRUE(r.adjusted(1, 1, -1, -1).contains(l->geometry()) ||
                            !r.intersects(l->geometry()))
                    << name << " lies across " << b.toStdString();
            }
        }

        // Drawn: the command's arrow, and of the two feedback paths only the
        // load side's, closing the loop.
        const QImage shot = page->grab().toImage();
        const QRgb ink = page->palette().color(QPalette::WindowText).rgb();
        const QPoint command(30, d->Block("Sum").center().y());
        const QPoint loadPath(d->Block("Sum").center().x(), 200);
        const QPoint motorPath(260, d->Block("Motor branch").center().y());
        EXPECT_EQ(shot.pixel(command), ink);
        EXPECT_EQ(shot.pixel(loadPath), ink);
        EXPECT_NE(shot.pixel(motorPath), ink);
        TearDown();
        SetUp();
    }
}

} // namespace
