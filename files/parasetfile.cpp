#include "files/parasetfile.h"

#include "platform/windows.h"

#include <QWidget>

namespace ssfiles {

StaSetHost* StaSetHostFind() {
    return dynamic_cast<StaSetHost*>(platform::WindowFind(QStringLiteral("parasta_frm")));
}

} // namespace ssfiles
