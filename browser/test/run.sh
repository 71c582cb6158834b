#!/usr/bin/env bash
# The browser test as ctest runs it: RUN.sh WEB_DIR NATIVE_HORDE. ./test builds WEB_DIR with ./web first and
# installs the test's tools; where they could not be had at all it leaves WEB_DIR/skipped saying why, and the
# test reports itself skipped (77) with that line.
set -euo pipefail
web=$1
native=$2
here=$(cd "$(dirname "$0")" && pwd)
if [[ -f $web/skipped ]]; then
  echo "SKIPPED: $(cat "$web/skipped")"
  exit 77
fi
if [[ ! -f $web/horde.html || ! -d $here/node_modules/puppeteer-core ]]; then
  echo "no browser build in $web or no puppeteer-core in $here/node_modules: ./test makes both (or ./web, then npm ci in browser/test)" >&2
  exit 1
fi
export HORDE_WEB_DIR=$web HORDE_NATIVE=$native
exec node --test --test-reporter=spec "$here/browser.test.mjs"
