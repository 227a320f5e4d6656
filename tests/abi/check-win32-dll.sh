#!/usr/bin/env bash
# Checks the Windows build of the library from its PE tables and its code,
# the way the ERP's desktop client will meet it:
#   - it exports exactly DBSyncXE, SetEmpresa,
#     Ex_F_RRastreabilidadeSinteseDesossa, LibExit and
#     RastreabilidadeLastError, by undecorated name;
#   - 32-bit: each export returns in the register convention: SetEmpresa
#     removes its 8-byte Double ("ret $0x8"), the others take nothing from
#     the stack (plain "ret");
#   - it imports nothing but Windows system DLLs; in particular not the
#     Oracle client (oci.dll is loaded at run time) and no MinGW runtime DLL.
#
# usage: check-win32-dll.sh [DLL [OBJDUMP]]
#   DLL      default: build/win32/module/rastreabilidade.dll
#   OBJDUMP  default: the MinGW objdump for the DLL's architecture
# Prints one line per check and "N passed, M failed"; exits non-zero when a
# check failed.
set -uo pipefail

root=$(cd "$(dirname "$0")/../.." && pwd)
dll=${1:-$root/build/win32/module/rastreabilidade.dll}
objdump=${2:-}

passed=0
failed=0
pass() { echo "ok   $*"; passed=$((passed + 1)); }
fail() { echo "FAIL $*"; failed=$((failed + 1)); }
finish() {
  echo "$passed passed, $failed failed"
  [ "$failed" -eq 0 ]
  exit
}

if [ ! -f "$dll" ]; then
  fail "no DLL at $dll (build the rastreabilidade target first)"
  finish
fi

if [ -z "$objdump" ]; then
  for candidate in i686-w64-mingw32-objdump x86_64-w64-mingw32-objdump; do
    if command -v "$candidate" >/dev/null && "$candidate" -f "$dll" >/dev/null 2>&1; then
      objdump=$candidate
      break
    fi
  done
fi
if [ -z "$objdump" ]; then
  fail "no MinGW objdump that reads $dll"
  finish
fi

format=$("$objdump" -f "$dll" | sed -n 's/.*file format \(.*\)$/\1/p')
case "$format" in
  pei-i386) arch=i386 ;;
  pei-x86-64) arch=x86-64 ;;
  *)
    fail "$dll is not a Windows PE image ($format)"
    finish
    ;;
esac
echo "checking $dll ($format)"

private=$("$objdump" -p "$dll")

# ---------------------------------------------------------------- exports
# "Export Address Table" lines:   [   3] +base[   4] 1a40 Export RVA
# "[Ordinal/Name Pointer] Table": [   3] SetEmpresa
image_base=$(awk '$1 == "ImageBase" { print $2; exit }' <<<"$private")
declare -A export_rva=()
while read -r index rva; do
  export_rva[$index]=$rva
done < <(sed -n 's/^\s*\[\s*\([0-9]\+\)\] +base\[\s*[0-9]\+\]\s\+\([0-9a-fA-F]\+\) Export RVA.*/\1 \2/p' <<<"$private")
declare -A export_address=()
exported_names=()
while read -r index name; do
  exported_names+=("$name")
  if [ -n "${export_rva[$index]:-}" ]; then
    export_address[$name]=$(printf '0x%x' $((0x$image_base + 0x${export_rva[$index]})))
  fi
done < <(awk '/^\[Ordinal\/Name Pointer\] Table/ { table = 1; next }
              table && /^[ \t]*\[ *[0-9]+\]/ { gsub(/[\[\]]/, " "); print $1, $2; next }
              table { exit }' <<<"$private")

expected=(DBSyncXE SetEmpresa Ex_F_RRastreabilidadeSinteseDesossa LibExit RastreabilidadeLastError)
for name in "${expected[@]}"; do
  if [ -n "${export_address[$name]:-}" ]; then
    pass "exports $name by its undecorated name (at ${export_address[$name]})"
  else
    fail "does not export $name by its undecorated name"
  fi
done
unexpected=()
for name in "${exported_names[@]}"; do
  [[ " ${expected[*]} " == *" $name "* ]] || unexpected+=("$name")
done
if [ ${#exported_names[@]} -eq 0 ]; then
  fail "export table not read or empty"
elif [ ${#unexpected[@]} -eq 0 ]; then
  pass "exports nothing else (${#exported_names[@]} names)"
else
  fail "exports more than the ${#expected[@]} functions: ${unexpected[*]}"
fi

# ----------------------------------------------------- how the exports return
# The first return from the export's entry, read from the code at the
# address the export table gives. When the image still has its symbol table,
# every return of the function (its hot and its .cold part) is checked too.
ret_pattern='^\s*[0-9a-f]+:\s+(repz? |bnd )?ret[lwq]?(\s+\$0x[0-9a-f]+)?\s*$'

# The operand of a return line: "" for a plain ret, else e.g. "$0x8".
ret_operand() { sed -E 's/.*ret[lwq]?\s*//; s/\s+$//'; }

first_ret() {  # address
  local start=$1
  "$objdump" -d --no-show-raw-insn --start-address="$start" --stop-address=$((start + 8192)) "$dll" |
    grep -m1 -E "$ret_pattern"
}

if [ "$arch" = i386 ]; then
  disassembly=$("$objdump" -d --no-show-raw-insn -j .text "$dll" 2>/dev/null || true)
  for name in "${expected[@]}"; do
    address=${export_address[$name]:-}
    [ -n "$address" ] || continue
    if [ "$name" = SetEmpresa ]; then want='$0x8'; shown='ret $0x8'; else want=''; shown='ret'; fi

    line=$(first_ret "$address")
    if [ -z "$line" ]; then
      fail "$name: no return found after its entry at $address"
      continue
    fi
    got=$(ret_operand <<<"$line")
    if [ "$got" = "$want" ]; then
      pass "$name returns with \"$shown\" (first return: ${line//$'\t'/ })"
    else
      fail "$name returns with \"$(sed -E 's/^\s*[0-9a-f]+:\s+//; s/\s+/ /g' <<<"$line")\", expected \"$shown\""
    fi

    # The symbol at the entry, e.g. "_SetEmpresa@8", then all of its code.
    hex=${address#0x}
    symbol=$(grep -m1 -E "^0*$hex <[^>+]+>:$" <<<"$disassembly" | sed -E 's/.*<(.*)>:$/\1/')
    [ -n "$symbol" ] || continue
    rets=$(awk -v f="$symbol" -v c="$symbol.cold" '
             /^[0-9a-f]+ <.*>:$/ { inside = ($2 == "<" f ">:" || $2 == "<" c ">:"); next }
             inside' <<<"$disassembly" | grep -E "$ret_pattern" | ret_operand | sort | uniq -c)
    # "uniq -c" lines: the count, then the operand (none for a plain ret).
    if [ "$want" = '' ]; then
      wrong=$(awk 'NF > 1' <<<"$rets")
    else
      wrong=$(awk -v w="$want" 'NF != 2 || $2 != w' <<<"$rets")
    fi
    if [ -z "$rets" ]; then
      fail "$name: no return inside $symbol or its cold part"
    elif [ -z "$wrong" ]; then
      pass "$name: every return of $symbol and its cold part is \"$shown\""
    else
      fail "$name: $symbol also returns with $(awk '{ printf "%s\"%s\" (%d times)", sep, (NF > 1 ? "ret " $2 : "ret"), $1; sep = ", " }' <<<"$wrong")"
    fi
  done
fi

# ---------------------------------------------------------------- imports
imports=$(sed -n 's/^\s*DLL Name: \(.*\)$/\1/p' <<<"$private" | sed 's/\s*$//' | sort -fu)
system_dll() {
  shopt -s nocasematch
  case "$1" in
    kernel32.dll | user32.dll | gdi32.dll | advapi32.dll | msvcrt.dll | comctl32.dll | comdlg32.dll | \
      shell32.dll | ole32.dll | oleaut32.dll | winspool.drv | uxtheme.dll | api-ms-win-crt-*.dll | \
      ucrtbase.dll | bcrypt.dll | ws2_32.dll | shlwapi.dll | version.dll | imm32.dll | msimg32.dll | \
      gdiplus.dll)
      return 0 ;;
  esac
  return 1
}
if grep -qix 'kernel32.dll' <<<"$imports"; then
  pass "import table read: $(tr '\n' ' ' <<<"$imports")"
else
  fail "import table not read or without KERNEL32.dll: $(tr '\n' ' ' <<<"$imports")"
fi
others=()
while read -r name; do
  [ -n "$name" ] || continue
  system_dll "$name" || others+=("$name")
done <<<"$imports"
if [ ${#others[@]} -eq 0 ]; then
  pass "imports only Windows system DLLs"
else
  fail "imports DLLs that are not part of Windows: ${others[*]}"
fi
if grep -qix 'oci.dll' <<<"$imports"; then
  fail "imports oci.dll: the Oracle client must be loaded at run time"
else
  pass "does not import oci.dll"
fi

finish
