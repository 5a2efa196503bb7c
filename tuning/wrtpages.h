#pragma once
// The write-confirmation pages of the tuning pages: five pages that list
// the gains, filters, command filters and variable gains a tuning page has
// prepared, under the question whether to write them (`ampprwrtmn11_frm`,
// `ampprwrtmn12_frm`, `ampprwrtmn21_frm`, `ampprwrtmn22_frm`,
// `ampprwrtrl2_frm`), and the filter page that takes their place while
// the control mode has no command filters (`ampprwrtflt_frm`). They show
// the tuning cache as it was when they loaded; OK writes the cache as it
// is then.
#include "tuning/tunform.h"

#include <vector>

class QGridLayout;

namespace tuning {

struct WrtPageDef;

class ampprwrt_frm : public TunForm {
    Q_OBJECT
  public:
    explicit ampprwrt_frm(const QString& name);
    bool Form_Load();
    void Command1_Click(int index) override;

    // The entry-19 value field (never shown but on `ampprwrtmn22_frm`).
    QLabel* Field19() const;
    // The value label of each row as loaded: entry -> label ("" entries
    // are blank rows); for tests and the mismatch of rows and values.
    const WrtPageDef& Def() const { return *def_; }

  protected:
    bool Form_KeyDown(QKeyEvent* e) override;

  private:
    void Build();
    void LoadGainPage();
    void LoadFilterPage();
    // Sets the four labels of a row: number, abbreviation, value, unit.
    void SetRow(const QStringList& names, const QStringList& texts);
    const WrtPageDef* def_;
    QGridLayout* grid_ = nullptr;
};

// The control-mode digit the pages read while loading: the fourth
// character of entry 24 as a hexadecimal digit ("0000" when the read
// fails), 2 more on type 15 with model variant 1.
int ReadCtlModeHex();

} // namespace tuning
