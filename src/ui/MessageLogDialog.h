#pragma once
// The dialog that shows the message log (errors and warnings collected by a long operation), and
// the routine that offers it when the operation has ended.

#include "ui/VtDialog.h"

#include <cstdint>

class CMessageLogDialog : public CVtDialog {
    Q_OBJECT
public:
    CMessageLogDialog();

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    bool OnInitDialog() override;
};

// When the log holds lines: asks the question (string 55785 "Do you want to see the
// messages?" for id 0) and on Yes shows the log; then empties it. Does nothing for an empty log.
void OfferMessageLog(uint32_t questionId = 0);
