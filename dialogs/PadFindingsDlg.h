#pragma once

#include "pad/PadFinding.h"
#include "widgets/StretchDialog.h"

#include <vector>

// The findings of a PAD check, one row each (severity, field, sentence), under a heading with the
// verdict. Resizable, since sentences can be long.
//   ModeBeforeStart: asks whether to start the pass anyway. "Start anyway" accepts; "Cancel" (the
//                    default button), Escape and the close box reject.
//   ModeCheck:       only shows them ("Configuration → Check PAD file"); "Close" ends it.
class CPadFindingsDlg : public CStretchDialog {
    Q_OBJECT

public:
    enum EMode { ModeBeforeStart, ModeCheck };

    CPadFindingsDlg(const std::vector<CPadFinding>& findings, EMode mode, QWidget* parent = nullptr);

protected:
    const LayoutMapEntry* GetLayoutMap() const override;
};
