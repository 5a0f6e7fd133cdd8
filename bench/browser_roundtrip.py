#!/usr/bin/python3
"""Round trips through the browser extension, measured in the page around
tarnSigning.processMessage (page to answer), in headless Chromium and Firefox:

  - the first call of a fresh browser (starts the native program and the host);
  - the first call after the host ended (starts the host only);
  - a version request, host running;
  - sign requests whose answers are about 1 MiB and 5 MB (several native messages each).

    bench/browser_roundtrip.py [--build BUILD_DIR] [--rounds N] [--browser NAME]...

The release build (build/) by default; the same set-up as tests/browser.
"""

import argparse
import os
import shutil
import statistics
import sys
import tempfile
import time

REPO = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(REPO, "tests", "browser"))
import browser_tests as tests  # noqa: E402
from browsers import BROWSERS  # noqa: E402

TIMED_CALL = """(async () => {
    const request = await tarnTest.request(%s);
    const start = performance.now();
    const answer = await tarnSigning.processMessage(request);
    return [performance.now() - start, answer.length, answer.includes('"result": "ok"')];
})()"""


def timed(run, name):
    elapsed, length, ok = run.browser.evaluate(run.page, TIMED_CALL % repr(name))
    if not ok:
        raise SystemExit(f"{name}: the answer is not ok")
    return elapsed, length


def host_exchange(shared, run, name):
    """The same request through tarn-sign and the host alone (host start included)."""
    start = time.monotonic()
    answer = shared.reference_answer(run.install, run.home, name)
    return (time.monotonic() - start) * 1000, len(answer)


def bench_browser(shared, site, browser_class, work, rounds):
    run = tests.Run(shared, browser_class, work, site)
    rows = []
    try:
        elapsed, _ = timed(run, "version.json")
        rows.append(("first call (starts native program and host)", [elapsed], None))
        tests.kill_and_wait(run.hosts())
        elapsed, _ = timed(run, "version.json")
        rows.append(("first call after the host ended (starts host)", [elapsed], None))
        rows.append(("version, host running",
                     [timed(run, "version.json")[0] for _ in range(rounds * 10)], None))
        for label, name in (("sign, answer about 1 MiB", "bench-1mib.json"),
                            ("sign, answer about 5 MB", "bench-5mb.json")):
            samples = []
            length = 0
            for _ in range(rounds):
                elapsed, length = timed(run, name)
                samples.append(elapsed)
            direct = [host_exchange(shared, run, name)[0] for _ in range(min(rounds, 3))]
            rows.append((f"{label} ({length} characters)", samples, direct))
    finally:
        run.close()
    print(f"== {browser_class.name} ({run.browser_version})")
    print(f"   {'':52} {'median ms':>10} {'min ms':>8}   tarn-sign alone, median ms")
    for label, samples, direct in rows:
        alone = f"{statistics.median(direct):10.1f}" if direct else ""
        print(f"   {label:52} {statistics.median(samples):10.1f} {min(samples):8.1f}   {alone}")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", default=os.path.join(REPO, "build"))
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--browser", action="append", choices=sorted(BROWSERS))
    args = parser.parse_args()
    work = tempfile.mkdtemp(prefix="tarn-browser-bench.")
    try:
        shared = tests.Shared(work, os.path.abspath(args.build))
        # Base64 makes the answer about 4/3 of the document.
        shared.write_request("bench-1mib.json", shared.sign_request(
            tests.large_document(3 * tests.ONE_MIB // 4)))
        shared.write_request("bench-5mb.json", shared.sign_request(
            tests.large_document(3750 * 1000)))
        site = tests.Site(shared.site)
        try:
            for name in args.browser or ["chromium", "firefox"]:
                bench_browser(shared, site, BROWSERS[name], os.path.join(work, name),
                              args.rounds)
        finally:
            site.close()
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
