#!/usr/bin/env bash
# The demo: builds the module, creates an embedded ERP database, runs a
# session through the library's exports, printing each step, then fills the
# database with a demo plant and writes the report of the last two weeks as
# PDF.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
cd "$here"

bash scripts/install-deps.sh
cmake --preset linux >/dev/null
cmake --build build/linux --target rastreabilidade rastreabilidade-db rastreabilidade-demo-session rastreabilidade-cli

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

# The report of the last two weeks of a generated plant, as PDF.
build/linux/tools/rastreabilidade-db demo "$db" --lots 2000 --seed 1
pdf="$out/relatorio.pdf"
build/linux/tools/rastreabilidade --db "embedded:$db" --user demo \
  --production "$(date -d '14 days ago' +%Y-%m-%d)..$(date +%Y-%m-%d)" --pdf "$pdf"
echo "report: $pdf ($(pdfinfo "$pdf" | awk '/^Pages:/ {print $2}') pages)"
