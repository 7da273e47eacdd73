#include "../ServerJobOptions.h"

namespace faxbridge_cli {

delivery::PageSize UserPageSize() { return PageSizeOfLocale(PaperLocale()); }

}  // namespace faxbridge_cli
