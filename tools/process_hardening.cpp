#include "tools/process_hardening.h"

#ifdef __linux__
#include <sys/prctl.h>
#endif

namespace rs::tools {

void keepSecretsOutOfCoreDumps() {
#ifdef __linux__
  // Fails only with an invalid argument; nothing to do about it then.
  (void)prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
#endif
}

}  // namespace rs::tools
