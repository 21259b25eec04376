#!/usr/bin/env bash
# `printer-idle config ...` end to end: exact stdout, exact stderr and the exit status of each
# subcommand, on small texts in a temporary folder. Usage: config_command_test.sh PRINTER_IDLE
set -uo pipefail
bin="$1"
dir="$(mktemp -d)"
trap 'rm -rf "$dir"' EXIT
failed=0
passed=0

# expect NAME STATUS STDOUT STDERR -- ARGS...: runs ARGS, compares all three.
expect() {
  local name="$1" status="$2" out="$3" err="$4"
  shift 5
  local got_out got_err got_status
  got_out="$("$bin" "$@" 2>"$dir/err"; echo "rc=$?")"
  got_status="${got_out##*rc=}"
  got_out="${got_out%rc=*}"
  got_err="$(cat "$dir/err")"
  if [[ "$got_status" != "$status" || "$got_out" != "$out" || "$got_err" != "$err" ]]; then
    echo "FAILED: $name"
    echo "  status: $got_status (expected $status)"
    echo "  stdout: $(printf %q "$got_out") (expected $(printf %q "$out"))"
    echo "  stderr: $(printf %q "$got_err") (expected $(printf %q "$err"))"
    failed=$((failed + 1))
  else
    passed=$((passed + 1))
  fi
}

printf '%s\n' '#alias G IdleManagerBase.Instance' 'G.MinSecondsAway = 40 // away' 'config hard:' \
  'G.BonusMaxDelay = 3;' 'panel A 50' 'set hard' 'panel B 12.5 platform-ios' \
  'G.Scenes[1].UnlockCost = 2.5#3' 'oops' 'panel C 0 shiny' >"$dir/cfg.txt"
dump=$'config global:\n  G.MinSecondsAway = 40\npanel A:\n  config hard:\n    G.BonusMaxDelay = 3\npanel B:\n  G.Scenes[1].UnlockCost = 2.5#3\npanel C:\n'
errors=$'[error] CFG> Line 9 : Unrecognized sequence\noops\n[warning] CFG> Unknown tag shiny'

expect "dump" 1 "$dump" "$errors" -- config dump "$dir/cfg.txt"
expect "dump from stdin" 1 "$dump" "$errors" -- config dump - <"$dir/cfg.txt"
expect "check" 1 "" "$errors" -- config check "$dir/cfg.txt"
expect "panels" 1 $'A\t50\nB\t0\nC\t0\n' "$errors" -- config panels "$dir/cfg.txt"
expect "panels on ios" 1 $'A\t50\nB\t12.5\nC\t0\n' "$errors" -- config --platform ios panels "$dir/cfg.txt"
expect "expanded patches" 1 $'config global:\n  IdleManagerBase.Instance.MinSecondsAway = 40\npanel A:\n  config hard:\n    IdleManagerBase.Instance.BonusMaxDelay = 3\npanel B:\n  IdleManagerBase.Instance.Scenes[1].UnlockCost = HugeNumber.FromString("2.5#3")\npanel C:\n' \
  "$errors" -- config dump --expand "$dir/cfg.txt"

printf 'a = 1\npanel A 5 maxversion-2.0\n' >"$dir/clean.txt"
expect "clean check" 0 "" "" -- config check "$dir/clean.txt"
expect "version filter" 0 $'A\t0\n' "" -- config --app-version 2.1 panels "$dir/clean.txt"
expect "bad application version" 1 "" "[error] CFG> Line 2 : Invalid version [x.1]" \
  -- config --app-version x.1 dump "$dir/clean.txt"
printf 'a = 1\npanel A minversion-1.q\n' >"$dir/badversion.txt"
expect "bad version ends the parse" 1 "" "[error] CFG> Line 2 : Invalid version [1.q]" \
  -- config dump "$dir/badversion.txt"
expect "unreadable file" 1 "" "[error] Cannot read $dir/missing.txt" -- config check "$dir/missing.txt"

expect "encrypt" 0 "" "" -- config encrypt "$dir/cfg.txt" "$dir/cfg.bin"
plain="$(cat "$dir/cfg.txt"; echo .)"
expect "decrypt" 0 "${plain%.}" "" -- config decrypt "$dir/cfg.bin" -
echo keep >"$dir/out.txt"
expect "decrypt of a plain text" 1 "" \
  "[error] Length of the data to decrypt is invalid (bad length): $(wc -c <"$dir/clean.txt") bytes is not a positive multiple of 16" \
  -- config decrypt "$dir/clean.txt" "$dir/out.txt"
if [[ "$(cat "$dir/out.txt")" == keep ]]; then
  passed=$((passed + 1))
else
  echo "FAILED: a failed decrypt changed OUT"
  failed=$((failed + 1))
fi
PRINTER_IDLE_CONFIG_KEY=short expect "bad key" 1 "" \
  "[error] PRINTER_IDLE_CONFIG_KEY must be 16 ASCII letters or digits" -- config encrypt "$dir/cfg.txt" "$dir/out.txt"

PRINTER_IDLE_CONFIG_IV=bad! expect "the game refuses a bad IV at start" 1 "" \
  "PRINTER_IDLE_CONFIG_IV must be 16 ASCII letters or digits" -- --headless --seconds 0 --data-dir "$dir/game"

# Any input ends with 0 or 1, never a crash.
for seed in 1 2 3 4 5; do
  head -c 20000 </dev/urandom >"$dir/random.bin"
  "$bin" config dump "$dir/random.bin" >/dev/null 2>&1
  status=$?
  if ((status > 1)); then
    echo "FAILED: random input $seed ended with $status"
    failed=$((failed + 1))
  else
    passed=$((passed + 1))
  fi
done

echo "$passed passed, $failed failed"
((failed == 0))
