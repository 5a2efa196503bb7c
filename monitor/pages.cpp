#include "monitor/pages.h"

#include "monitor/absdata_frm.h"
#include "monitor/alarm_frm.h"
#include "monitor/alarmdsp_frm.h"
#include "monitor/alarmhis_frm.h"
#include "monitor/didodsp_frm.h"
#include "monitor/funcdsp_frm.h"
#include "monitor/highmoni_frm.h"
#include "monitor/inertia_frm.h"
#include "monitor/monidsp_frm.h"
#include "monitor/motinf_frm.h"
#include "monitor/name_frm.h"
#include "monitor/poweron_frm.h"
#include "monitor/rotrea_frm.h"
#include "monitor/swnum_frm.h"
#include "monitor/tjkmoni_frm.h"
#include "monitor/unitlst_frm.h"
#include "monitor/vcauto_frm.h"

#include <iterator>

namespace monitor {

namespace {

template <class T> QWidget* Make() {
    return new T;
}
template <class T> bool Load(QWidget* w) {
    auto* f = qobject_cast<T*>(w);
    return f && f->Form_Load();
}

const PageEntry kPages[] = {
    {"alarm_frm", &Make<alarm_frm>, &Load<alarm_frm>},       // Alarm menu, item 0
    {"alarmhis_frm", &Make<alarmhis_frm>, &Load<alarmhis_frm>}, // Alarm menu, item 1
    {"monidsp_frm", &Make<monidsp_frm>, &Load<monidsp_frm>}, // Monitor menu, item 0
    {"highmoni_frm", &Make<highmoni_frm>, &Load<highmoni_frm>}, // Monitor menu, item 1
    {"TjkMoni_frm", &Make<TjkMoni_frm>, &Load<TjkMoni_frm>},   // Monitor menu, item 2
    {"alarmdsp_frm", &Make<alarmdsp_frm>, &Load<alarmdsp_frm>}, // Alarm menu, item 2
    {"didodsp_frm", &Make<didodsp_frm>, &Load<didodsp_frm>},   // Diagnosis menu, item 0
    {"funcdsp_frm", &Make<funcdsp_frm>, &Load<funcdsp_frm>},   // Diagnosis menu, item 1 (type 14)
    {"funcdsp2_frm", &Make<funcdsp2_frm>, &Load<funcdsp2_frm>}, // Diagnosis menu, item 1 (type 12)
    {"unitlst_frm", &Make<unitlst_frm>, &Load<unitlst_frm>},   // Diagnosis menu, item 10
    {"rotrea_frm", &Make<rotrea_frm>, &Load<rotrea_frm>},    // Diagnosis menu, item 2
    {"poweron_frm", &Make<poweron_frm>, &Load<poweron_frm>}, // Diagnosis menu, item 3
    {"swnum_frm", &Make<swnum_frm>, &Load<swnum_frm>},       // Diagnosis menu, item 4
    {"motinf_frm", &Make<motinf_frm>, &Load<motinf_frm>},    // Diagnosis menu, item 5
    {"inertia_frm", &Make<inertia_frm>, &Load<inertia_frm>}, // Diagnosis menu, item 6
    {"absdata_frm", &Make<absdata_frm>, &Load<absdata_frm>}, // Diagnosis menu, item 7
    {"vcauto_frm", &Make<vcauto_frm>, &Load<vcauto_frm>},    // Diagnosis menu, item 8
    {"name_frm", &Make<name_frm>, &Load<name_frm>},          // Diagnosis menu, item 9
};

} // namespace

const PageEntry* PageFind(const QString& name) {
    for (const PageEntry& p : kPages)
        if (name == QLatin1String(p.name))
            return &p;
    return nullptr;
}

} // namespace monitor
