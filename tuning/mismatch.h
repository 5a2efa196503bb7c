#pragma once
// The verify's result (`fuicchi_frm`): one row per tuning parameter whose
// value on the PC differs from the amplifier's, with its name, the
// amplifier's value (read again as the page opens) and the PC's.
#include "tuning/tunform.h"

namespace tuning {

class fuicchi_frm : public TunForm {
    Q_OBJECT
  public:
    static constexpr int kRows = 23;
    fuicchi_frm();
    bool Form_Load();
    void Command1_Click(int index) override;
    // Row `row`: name, the amplifier's value read with "05" at `dataNo`,
    // the cached text.
    void FuicchiDisp(int row, const QString& name, const QString& cached, const QByteArray& dataNo);
};

} // namespace tuning
