#pragma once
// How the stand-in exports the client's functions: undecorated C names,
// the C calling convention (cdecl on 32-bit Windows, as oci.dll's), visible
// from the shared library.
#if defined(_WIN32)
#define OCI_STANDIN_EXPORT extern "C" __declspec(dllexport)
#define OCI_STANDIN_CALL __cdecl
#else
#define OCI_STANDIN_EXPORT extern "C" __attribute__((visibility("default")))
#define OCI_STANDIN_CALL
#endif
