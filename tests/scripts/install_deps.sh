#!/usr/bin/env bash
# scripts/install-deps.sh against a package database of its own (dpkg-query,
# apt-get and sudo replaced by stubs that log their calls): with everything
# installed it calls no package manager; with some packages missing it
# updates the lists once and installs just those; without --all it never asks
# for the test-only packages.
# Usage: install_deps.sh <source folder>
set -euo pipefail

source_folder=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

mkdir "$work/bin"
# Knows every package but those named in $work/missing.
cat >"$work/bin/dpkg-query" <<'STUB'
#!/usr/bin/env bash
echo "dpkg-query $*" >>"$STUB_LOG"
shift 2
status=0
for package in "$@"; do
  if grep -qx "$package" "$STUB_MISSING"; then
    echo "dpkg-query: no packages found matching $package" >&2
    status=1
  else
    echo "$package installed"
  fi
done
exit $status
STUB
for tool in apt-get sudo; do
  printf '#!/usr/bin/env bash\necho "%s $*" >>"$STUB_LOG"\n' "$tool" >"$work/bin/$tool"
done
chmod +x "$work/bin"/*

run() {   # run <missing packages...> -- <arguments of install-deps.sh>
  : >"$work/log"
  : >"$work/missing"
  while [ "$1" != -- ]; do echo "$1" >>"$work/missing"; shift; done
  shift
  STUB_LOG="$work/log" STUB_MISSING="$work/missing" PATH="$work/bin:$PATH" \
    bash "$source_folder/scripts/install-deps.sh" "$@" >"$work/out" 2>&1 || fail "install-deps.sh $*: $(cat "$work/out")"
}
calls() { grep -v '^dpkg-query' "$work/log" | sed 's/^sudo //' || true; }

run -- --all
[ -z "$(calls)" ] || fail "with everything installed it called: $(calls)"
run --
[ -z "$(calls)" ] || fail "with everything installed it called: $(calls)"

run libyuv-dev lintian -- 
[ "$(calls)" = "apt-get update
apt-get install -y --no-install-recommends libyuv-dev" ] || fail "for the run, with libyuv-dev and lintian missing: $(calls)"

run libyuv-dev lintian -- --all
[ "$(calls)" = "apt-get update
apt-get install -y --no-install-recommends libyuv-dev lintian" ] || fail "with --all: $(calls)"

# The run command builds with every package it asks for.
run_list=$(bash -c "source <(sed -n '/^run_packages=(/,/^)/p' '$source_folder/scripts/install-deps.sh'); echo \"\${run_packages[*]}\"")
for package in qt6-base-dev libgstreamer1.0-dev gstreamer1.0-plugins-good libcurl4-openssl-dev; do
  grep -qw -- "$package" <<<"$run_list" || fail "the run packages lack $package"
done
for package in libgtest-dev xvfb clang weston; do
  if grep -qw -- "$package" <<<"$run_list"; then fail "the run packages hold the test-only $package"; fi
done
echo "PASS: install-deps"
