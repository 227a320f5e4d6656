#!/usr/bin/env bash
# Checks the Windows build of the library from its PE tables and its code,
# the way the ERP's desktop client will meet it:
#   - it exports exactly DBSyncXE, SetEmpresa,
#     Ex_F_RRastreabilidadeSinteseDesossa, LibExit and
#     RastreabilidadeLastError, by undecorated name;
#   - 32-bit: each export returns in the register convention: SetEmpresa
#     removes its 8-byte Double ("ret $0x8"), the others take nothing from
#     the stack (plain "ret");
#   - 32-bit: no C++ function is split into a hot and a cold part: the
#     DWARF tables of a cold part lead the unwinder astray, and an
#     exception thrown there ends the process;
#   - it imports nothing but Windows system DLLs; in particular not the
#     Oracle client (oci.dll is loaded at run time) and no MinGW runtime DLL;
#   - as released: a version resource with the project's version, and no
#     symbols or debug information in the file itself, which are kept in
#     <DLL>.debug beside it, named by the DLL's debug link.
#
# usage: check-win32-dll.sh [DLL [OBJDUMP [VERSION]]]
#   DLL      default: build/win32/module/rastreabilidade.dll
#   OBJDUMP  default: the MinGW objdump for the DLL's architecture
#   VERSION  the version the resource must carry (default: not compared)
# Prints one line per check and "N passed, M failed"; exits non-zero when a
# check failed.
set -uo pipefail

root=$(cd "$(dirname "$0")/../.." && pwd)
dll=${1:-$root/build/win32/module/rastreabilidade.dll}
objdump=${2:-}
version=${3:-}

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

# The functions' extents come from the symbol table, which the released
# DLL keeps in its .debug file: "<address> <name>" sorted by address. COFF
# symbols hold offsets in their section: the functions' (section 1, .text)
# are moved to the addresses of the DLL's .text.
symbols_file=$dll.debug
[ -f "$symbols_file" ] || symbols_file=$dll
text_vma=$("$objdump" -h "$dll" | awk '$2 == ".text" { print $4; exit }')
symbols=$("$objdump" -t "$symbols_file" 2>/dev/null |
  awk '/\(sec +1\)/ && /\(ty +20\)/ { print $(NF - 1), $NF }' |
  TEXT_VMA=$text_vma perl -ne 'my ($v, $n) = split; printf "%x %s\n", hex($ENV{TEXT_VMA}) + hex($v), $n' |
  sort)
# function_range NAME: "start stop" of the function NAME (up to the next symbol).
function_range() {
  NAME=$1 perl -e '
    my @lines = <STDIN>;
    for my $i (0 .. $#lines) {
      my ($addr, $sym) = split " ", $lines[$i];
      next unless $sym eq $ENV{NAME};
      my $start = hex $addr;
      for my $j ($i + 1 .. $#lines) {
        my $next = hex((split " ", $lines[$j])[0]);
        if ($next > $start) { print "$start $next\n"; exit }
      }
      print $start, " ", $start + 8192, "\n";
      exit;
    }' <<<"$symbols"
}
symbol_at() {  # the name at an address (hex with 0x)
  ADDRESS=$1 perl -ne 'my ($x, $s) = split; if (hex $x == hex $ENV{ADDRESS}) { print $s; exit }' <<<"$symbols"
}

if [ "$arch" = i386 ]; then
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
    symbol=$(symbol_at "$address")
    [ -n "$symbol" ] || continue
    rets=$(for part in "$symbol" "$symbol.cold"; do
             read -r start stop < <(function_range "$part") || continue
             "$objdump" -d --no-show-raw-insn --start-address="$start" --stop-address="$stop" "$dll" |
               grep -E "$ret_pattern"
           done | ret_operand | sort | uniq -c)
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

# A cold part is a symbol "<function>.cold"; C++ functions' names start
# with "__Z" (mangled, with the 32-bit underscore). winpthreads' C code may
# keep its own: no exception crosses it.
if [ "$arch" = i386 ]; then
  cold=$(awk '$2 ~ /^__Z.*\.cold$/ { print $2 }' <<<"$symbols")
  if [ -z "$symbols" ]; then
    fail "no symbol table to look for cold parts in"
  elif [ -z "$cold" ]; then
    pass "no C++ function has a cold part"
  else
    fail "C++ functions with a cold part (an exception thrown there ends the process): $(head -5 <<<"$cold" | tr '\n' ' ')"
  fi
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

# ------------------------------------------------------------- as released
# The version resource's texts are UTF-16: the value follows its name.
resource_text() {
  strings -el "$dll" | awk -v k="$1" 'found { print; exit } $0 == k { found = 1 }'
}
file_version=$(resource_text FileVersion)
if [ -z "$file_version" ]; then
  fail "no version resource (FileVersion)"
elif [ -n "$version" ] && [ "$file_version" != "$version" ]; then
  fail "the version resource says $file_version, the project $version"
else
  pass "version resource: FileVersion $file_version, ProductVersion $(resource_text ProductVersion)"
fi
for key in ProductName FileDescription; do
  if [ -n "$(resource_text $key)" ]; then pass "version resource: $key \"$(resource_text $key)\""; else fail "version resource without $key"; fi
done
original=$(resource_text OriginalFilename)
if [ "$original" = "$(basename "$dll")" ]; then pass "version resource: OriginalFilename $original"; else fail "version resource: OriginalFilename '$original' for $(basename "$dll")"; fi

sections=$("$objdump" -h "$dll")
if grep -q '\.debug_' <<<"$sections" || [ -n "$("$objdump" -t "$dll" 2>/dev/null | grep -E '\(sec +[0-9]+\)' | head -1)" ]; then
  fail "the DLL is not stripped (debug sections or symbols in it)"
else
  pass "the DLL is stripped"
fi
if [ -f "$dll.debug" ] && "$objdump" -h "$dll.debug" | grep -q '\.debug_info'; then
  # The section's name up to its NUL, read from the hex columns (the text
  # column shows the CRC's bytes too, and a blank among them splits it).
  link=$("$objdump" -s -j .gnu_debuglink "$dll" 2>/dev/null |
    awk 'NR > 4 { for (i = 2; i <= 5 && i <= NF; ++i) if ($i ~ /^[0-9a-f]+$/) printf "%s", $i }' |
    perl -ne 'print((split /\0/, pack("H*", $_))[0])')
  if [ "$link" = "$(basename "$dll").debug" ]; then
    pass "debug information in $(basename "$dll").debug, named by the DLL's debug link"
  else
    fail "the DLL's debug link does not name $(basename "$dll").debug ($link)"
  fi
else
  fail "no debug information beside the DLL ($dll.debug)"
fi

finish
