#!/usr/bin/env bash
# tools/install-deps waits while another package installation holds apt's
# lock, then goes on; past its bound it gives up, naming the holder. apt-get
# and dpkg-query are stand-ins here that take the lock as apt does (an fcntl
# lock on the lists lock file) and otherwise only record their calls.
set -euo pipefail
install_deps=$1
work=$(mktemp -d)
holder=
trap '[[ -z "$holder" ]] || kill "$holder" 2>/dev/null; rm -rf "$work"' EXIT

fail() { echo "FAIL: $*" >&2; exit 1; }

mkdir "$work/bin"
lock="$work/lists.lock"
touch "$lock"
# Nothing counts as installed, so install-deps goes to apt-get.
printf '#!/bin/sh\nexit 0\n' >"$work/bin/dpkg-query"
printf '#!/bin/sh\ncat >/dev/null\n' >"$work/bin/debconf-set-selections"
cat >"$work/bin/apt-get" <<STANDIN
#!/usr/bin/env python3
import fcntl, os, sys
with open("$lock", "w") as f:
    try:
        fcntl.lockf(f, fcntl.LOCK_EX | fcntl.LOCK_NB)
    except OSError:
        holder = open("$work/holder.pid").read().strip()
        open("$work/refused", "w").close()
        print(f"E: Could not get lock $lock. It is held by process {holder} (apt-get)", file=sys.stderr)
        sys.exit(100)
    with open("$work/calls", "a") as calls:
        calls.write(" ".join(sys.argv[1:]) + "\n")
STANDIN
chmod +x "$work/bin/"*

# Holds the lock as another apt-get would: for the given seconds after
# install-deps was first refused it (however long install-deps takes to get
# there on a loaded machine), or for the given seconds outright.
hold_lock() {
  python3 - "$lock" "$1" "$2" "$work/refused" <<'PY' &
import fcntl, os, sys, time
f = open(sys.argv[1], "w")
fcntl.lockf(f, fcntl.LOCK_EX)
if sys.argv[2] == "after-refusal":
    while not os.path.exists(sys.argv[4]):
        time.sleep(0.1)
time.sleep(float(sys.argv[3]))
PY
  holder=$!
  echo "$holder" >"$work/holder.pid"
  # Wait until the holder has the lock.
  for _ in $(seq 100); do
    python3 -c "import fcntl,sys; fcntl.lockf(open(sys.argv[1],'w'), fcntl.LOCK_EX | fcntl.LOCK_NB)" "$lock" 2>/dev/null || return 0
    sleep 0.1
  done
  fail "the lock holder did not take the lock"
}

# 1. The lock is released a few seconds after install-deps met it:
#    install-deps waits, then updates and installs.
hold_lock after-refusal 4
start=$SECONDS
output=$(PATH="$work/bin:$PATH" "$install_deps" 2>&1) || fail "install-deps failed while waiting: $output"
grep -q 'waiting for another package installation to finish' <<<"$output" \
  || fail "install-deps did not say it waits: $output"
grep -q "held by process $holder" <<<"$output" || fail "the waiting message does not name the holder: $output"
((SECONDS - start >= 3)) || fail "install-deps did not wait for the lock"
grep -q '^-o DPkg::Lock::Timeout=[0-9]* update' "$work/calls" || fail "no update after the wait: $(cat "$work/calls")"
grep -q '^-o DPkg::Lock::Timeout=[0-9]* install .*cmake' "$work/calls" \
  || fail "no install after the wait: $(cat "$work/calls")"
wait "$holder" || true
holder=

# 2. The lock stays taken past the bound: install-deps gives up and says who
#    holds it.
rm -f "$work/calls"
hold_lock outright 30
status=0
output=$(VV_APT_LOCK_TIMEOUT=2 PATH="$work/bin:$PATH" "$install_deps" 2>&1) || status=$?
((status != 0)) || fail "install-deps went on although the lock was held: $output"
grep -q "gave up after 2 s waiting for another package installation: .*held by process $holder" <<<"$output" \
  || fail "the failure does not name the holder: $output"
[[ ! -e "$work/calls" ]] || fail "apt-get ran although the lock was held: $(cat "$work/calls")"
echo "PASS"
