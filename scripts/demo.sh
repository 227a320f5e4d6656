#!/usr/bin/env bash
# The demo: builds the module, creates an embedded ERP database and runs a
# session through the library's exports, printing each step.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
cd "$here"

bash scripts/install-deps.sh
cmake --preset linux >/dev/null
cmake --build build/linux --target rastreabilidade rastreabilidade-db rastreabilidade-demo-session

out="$here/out/demo"
mkdir -p "$out"
db="$out/demo-erp.db"
rm -f "$db" "$db-wal" "$db-shm"

# Fresh credentials for this demo database only; nothing is kept in the code.
random_word() { head -c 12 /dev/urandom | od -An -tx1 | tr -d ' \n' | tr 'a-f' 'A-F'; }
export RASTREABILIDADE_PASSWORD="demo$(random_word)"
export RASTREABILIDADE_ROLE_PASSWORD="R$(random_word)"

build/linux/tools/rastreabilidade-db create "$db" --user demo
build/linux/tools/rastreabilidade-demo-session build/linux/module/rastreabilidade.so "$db" --user demo
