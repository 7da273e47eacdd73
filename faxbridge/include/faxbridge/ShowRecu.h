// The recipient list dialog: the queue of a TovWinFax as name, company and fax number, in
// which the user deletes recipients one at a time. Its layout is the form file ShowRecu.dfm.
#pragma once

#include <vcl/Classes.h>
#include <vcl/ExtCtrls.h>
#include <vcl/Forms.h>
#include <vcl/Grids.h>
#include <vcl/StdCtrls.h>

namespace faxbridge {

// The recipient list dialog (the form TfrmRecipients of ShowRecu.dfm).
class TfrmRecipients : public vcl::TForm {
 public:
  static const vcl::TClassInfo StaticClassInfo;
  const vcl::TClassInfo& ClassInfo() const override { return StaticClassInfo; }

  // Builds the controls from the layout, then runs OnCreate (FormCreate).
  explicit TfrmRecipients(vcl::TComponent* owner);
  // Runs OnDestroy (FormDestroy); the controls go with the form.
  ~TfrmRecipients() override;

  // The controls, owned by the form.
  vcl::TPanel* Panel1 = nullptr;
  vcl::TPanel* Panel2 = nullptr;
  vcl::TPanel* Panel3 = nullptr;
  vcl::TButton* btnDelete = nullptr;
  vcl::TButton* btnClose = nullptr;
  vcl::TStringGrid* sgRecipients = nullptr;
  // The working copy of the queue, one record per entry; created by FormCreate, freed by
  // FormDestroy.
  vcl::TStringList* Records = nullptr;

  // Event handlers; the sender is not used.
  void btnCloseClick(vcl::TObject* Sender);
  void FormCreate(vcl::TObject* Sender);
  void FormShow(vcl::TObject* Sender);
  void FormDestroy(vcl::TObject* Sender);
  void btnDeleteClick(vcl::TObject* Sender);

  // Fills the grid from Records: a row per record below the title row, never fewer than one;
  // Delete is enabled while there are records.
  void LoadGrid();
  // Blanks every cell below the title row.
  void ClearGrid();
};

// The dialog while TovWinFax::ShowRecipientList shows it; null otherwise.
extern TfrmRecipients* frmRecipients;

}  // namespace faxbridge
