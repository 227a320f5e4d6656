#pragma once
// Process settings for the command-line tools, which hold passwords in
// memory (the user's, the role's).
namespace rs::tools {

// Keeps the process's memory out of core dumps and out of reach of
// same-user debuggers (Linux: prctl(PR_SET_DUMPABLE, 0)). Call first
// thing in main(), before any secret is read. Does nothing elsewhere.
void keepSecretsOutOfCoreDumps();

}  // namespace rs::tools
