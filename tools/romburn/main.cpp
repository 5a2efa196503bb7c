// Romburn: writes new firmware into a servo amplifier's flash memory.
#include "tools/romburn/common.h"
#include "tools/romburn/forms.h"
#include "tools/romburn/frmsvdwld.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName("Romburn");
    QApplication::setOrganizationName("Halverston");
    QApplication::setApplicationVersion("1.0.0");
    QApplication::setWindowIcon(romburn::ProgramIcon());
    romburn::QtPresenter presenter;
    romburn::SetPresenter(&presenter);
    romburn::frmSvDwLd w;
    if (!w.Form_Load())
        return 0;
    w.show();
    return app.exec();
}
