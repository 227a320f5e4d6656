/* A shared library that exports none of the Oracle client's functions: what
   the driver meets when the configured client path names the wrong file. */
int rs_not_an_oci_client(void) { return 42; }
