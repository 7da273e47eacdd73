#include <windows.h>

#include "../ServerJobOptions.h"

namespace faxbridge_cli {

// The user locale's paper (Control Panel, Region); LANG and the like where it names none.
delivery::PageSize UserPageSize() {
  DWORD paper = 0;
  if (GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, LOCALE_IPAPERSIZE | LOCALE_RETURN_NUMBER,
                      reinterpret_cast<LPWSTR>(&paper), sizeof paper / sizeof(WCHAR)) > 0) {
    if (paper == 1) return delivery::PageSize::Letter;
    if (paper == 5) return delivery::PageSize::Legal;
    if (paper == 9) return delivery::PageSize::A4;
  }
  return PageSizeOfLocale(PaperLocale());
}

}  // namespace faxbridge_cli
