#!/usr/bin/python3
"""The browser extension in the real browsers, headless: one table of cases run in Chromium
(DevTools protocol) and Firefox (WebDriver BiDi). Each browser gets a fresh profile, a
temporary HOME, the native program and host of the build under test (copied into a folder
of their own, beside an allow-list for http://127.0.0.1), the per-user native messaging
manifests written by `tarn-sign install-browser`, and a demo NSS database.

    browser_tests.py --build BUILD_DIR [--browser chromium|firefox]... [--keep]
    browser_tests.py --installed [--browser ...]

With --installed the cases that leave the installation alone run against the installed
package instead: the programs in /usr/lib/tarn-signing, the system-wide manifests, the
extension in /usr/share/tarn-signing/extension (scripts/test-package).
"""

import argparse
import base64
import hashlib
import http.server
import json
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time
import traceback

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from browsers import BROWSERS, BrowserError  # noqa: E402

REPO = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
SITE = os.path.join(REPO, "tests", "browser", "site")
EXTENSION = os.path.join(REPO, "browser", "extension")
DEMO = os.path.join(REPO, "browser", "demo")
NATIVE = "tarn-signing-browser"
HOST = "tarn-signing"
INSTALLED = {"programs": "/usr/lib/tarn-signing", "tarn-sign": "/usr/bin/tarn-sign",
             "extension": "/usr/share/tarn-signing/extension"}
MANIFEST = "tarn.signing.json"
ONE_MIB = 1048576

class SigningErrors:
    @staticmethod
    def text(code, message):
        return f'{{"result": "error", "error_code": {code}, "error_message": "{message}"}}'


REFUSED = '{"result": "error", "error_code": 106, "error_message": "Site not allowed"}'
LAUNCH_FAILED = ('{"result": "error", "error_code": 100, '
                 '"error_message": "Error launching native signing process"}')
READ_FAILED = ('{"result": "error", "error_code": 100, "error_message": '
               '"Error reading message from standard output of native signing process"}')


class Failure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


# ---------------------------------------------------------------------------------------
# What every browser shares: the site, the certificate store, the reference answers.


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass


class Site:
    """The test pages and request files, served from 127.0.0.1 on a free port."""

    def __init__(self, folder):
        handler = lambda *a, **k: QuietHandler(*a, directory=folder, **k)  # noqa: E731
        self.server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
        self.port = self.server.server_address[1]
        self.thread = threading.Thread(target=self.server.serve_forever, daemon=True)
        self.thread.start()
        self.folder = folder

    def url(self, path, host="127.0.0.1"):
        return f"http://{host}:{self.port}/{path}"

    def close(self):
        self.server.shutdown()
        self.server.server_close()


def large_document(size):
    head = ('<?xml version="1.0" encoding="UTF-8"?><Form><CounterpartData><Party>Buyer</Party>'
            '</CounterpartData><RenderedData>')
    line = "<p>Line of rendered text with some content 0123456789.</p>"
    return (head + line * ((size - len(head)) // len(line)) + "</RenderedData></Form>").encode()


class Shared:
    """Made once per run: demo store, site folder with requests, reference answers."""

    def __init__(self, work, build):
        self.work = work
        self.build = build  # None: the installed package
        if build:
            self.bin = os.path.join(build, "host")
            self.tarn_sign = os.path.join(self.bin, "tarn-sign")
            self.extension = EXTENSION
        else:
            self.bin = None
            self.tarn_sign = INSTALLED["tarn-sign"]
            self.extension = INSTALLED["extension"]
        demo = os.path.join(work, "demo")
        subprocess.run([os.path.join(REPO, "scripts", "make-demo-nssdb"), demo], check=True,
                       stdout=subprocess.DEVNULL)
        self.nssdb = os.path.join(demo, "nssdb")
        self.ca = os.path.join(demo, "ca.pem")
        details = {}
        with open(os.path.join(demo, "user-details.env"), encoding="utf-8") as f:
            for line in f:
                key, _, value = line.strip().partition("=")
                details[key] = value.strip("'")
        self.user = {"name": details["NAME"], "email": details["EMAIL"], "abn": details["ABN"],
                     "aki": [details["AKI"]]}

        self.site = os.path.join(work, "site")
        shutil.copytree(SITE, self.site)
        shutil.copytree(DEMO, os.path.join(self.site, "demo"))
        with open(os.path.join(self.site, "demo", "user-details.json"), "w") as f:
            json.dump([{"label": "Demo Signer (the demo store)", "name": details["NAME"],
                        "email": details["EMAIL"], "abn": details["ABN"],
                        "aki": details["AKI"]}], f)
        with open(os.path.join(REPO, "tests", "fixtures", "sample-document.xml"), "rb") as f:
            self.small_document = f.read()
        self.write_request("version.json", {"type": "version"})
        self.write_request("small-sign.json", self.sign_request(self.small_document))
        # About 5 MB of XML: the answer carries it base64-encoded, several browser messages.
        self.write_request("large-sign.json", self.sign_request(large_document(5 * 1000 * 1000)))
        self.large_request_size = os.path.getsize(os.path.join(self.site, "large-sign.json"))

    def sign_request(self, document):
        return {"type": "sign", "user_details": self.user, "signature_algorithm": "RSA_SHA256",
                "xml_data": [{"id": "doc.xml", "data": base64.b64encode(document).decode()}]}

    def write_request(self, name, request):
        with open(os.path.join(self.site, name), "w", encoding="utf-8") as f:
            json.dump(request, f)

    def reference_answer(self, install, home, name):
        """The host's answer through tarn-sign, as the plug-in would pass it on."""
        result = subprocess.run(
            [self.tarn_sign, "raw", "--stdio", "--host",
             os.path.join(install, HOST), os.path.join(self.site, name)],
            env={**os.environ, "HOME": home, "TARN_NSS_DB": self.nssdb},
            stdout=subprocess.PIPE, check=False)
        return result.stdout.decode("utf-8")

    def verify_signatures(self, answer, folder):
        response = json.loads(answer)
        check(response.get("result") == "ok", f"sign answer is not ok: {answer[:300]}")
        self.verify_document(base64.b64decode(response["signed_data"][0]["data"]), folder)

    def verify_document(self, signed, folder):
        path = os.path.join(folder, "signed.xml")
        with open(path, "wb") as f:
            f.write(signed)
        for n in (1, 2):
            run = subprocess.run(
                ["xmlsec1", "--verify", "--enabled-key-data", "x509", "--trusted-pem", self.ca,
                 "--node-xpath", f"(//*[local-name()='Signature'])[{n}]", path],
                stdout=subprocess.PIPE, stderr=subprocess.STDOUT, check=False)
            check(run.returncode == 0 and b"\nOK\n" in b"\n" + run.stdout,
                  f"xmlsec1 did not verify signature {n}: {run.stdout.decode()[-400:]}")


# ---------------------------------------------------------------------------------------
# One browser's run.


def processes_running(path):
    """Process ids whose program is path (also once the file is deleted)."""
    found = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            exe = os.readlink(f"/proc/{entry}/exe")
            with open(f"/proc/{entry}/stat", encoding="utf-8") as f:
                state = f.read().rsplit(")", 1)[1].split()[0]
        except OSError:
            continue
        if state != "Z" and (exe == path or exe == path + " (deleted)"):
            found.append(int(entry))
    return found


def has_ended(pid):
    """True once the process can be reaped: every thread has ended, the first one is a
    zombie (its program link goes earlier, and its parent cannot reap it while another
    thread is still ending)."""
    try:
        with open(f"/proc/{pid}/stat", encoding="utf-8") as f:
            state = f.read().rsplit(")", 1)[1].split()[0]
        return state in ("Z", "X") and len(os.listdir(f"/proc/{pid}/task")) <= 1
    except OSError:
        return True


def kill_and_wait(pids):
    for pid in pids:
        try:
            os.kill(pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
    wait_for(lambda: all(has_ended(pid) for pid in pids), "killed processes to end")


def wait_for(condition, what, limit=60):
    deadline = time.monotonic() + limit
    while time.monotonic() < deadline:
        value = condition()
        if value:
            return value
        time.sleep(0.01)
    raise Failure(f"gave up waiting for {what}")


def bytes_read(pid):
    try:
        with open(f"/proc/{pid}/io", encoding="utf-8") as f:
            for line in f:
                if line.startswith("rchar:"):
                    return int(line.split()[1])
    except OSError:
        pass
    return 0


class Run:
    def __init__(self, shared, browser_class, work, site):
        self.shared = shared
        self.site = site
        self.work = work
        self.home = os.path.join(work, "home")
        self.sanitizer_logs = os.path.join(work, "sanitizer")
        runtime = os.path.join(work, "runtime")
        for folder in (self.home, self.sanitizer_logs, runtime):
            os.makedirs(folder, mode=0o700)
        if shared.build:
            # A folder of its own with the programs under test and their allow-list.
            self.install = os.path.join(work, "install")
            os.makedirs(self.install, mode=0o700)
            for program in (NATIVE, HOST):
                shutil.copy2(os.path.join(shared.bin, program),
                             os.path.join(self.install, program))
            with open(os.path.join(self.install, "tarn-signing-ie.json"), "w") as f:
                json.dump({"allowed_sites": ["http://127.0.0.1:*/*"]}, f)
            self.install_manifests()
        else:
            self.install = INSTALLED["programs"]

        suppressions = os.path.join(REPO, "tests", "lsan.supp")
        self.env = {
            **os.environ, "HOME": self.home, "XDG_RUNTIME_DIR": runtime,
            "TARN_NSS_DB": shared.nssdb,
            "ASAN_OPTIONS": f"log_path={self.sanitizer_logs}/asan:detect_leaks=1",
            "UBSAN_OPTIONS": f"log_path={self.sanitizer_logs}/ubsan:print_stacktrace=1",
            "LSAN_OPTIONS": f"suppressions={suppressions}:print_suppressions=0",
        }
        self.env.pop("TARN_USE_STDIO_COMMUNICATION", None)
        if browser_class.name == "chromium":
            # The per-user folder tarn-sign writes to is the default profile's.
            profile = os.path.join(self.home, ".config", "chromium")
        else:
            profile = os.path.join(work, "profile")
        self.log = open(os.path.join(work, "browser.log"), "w")
        self.browser = browser_class.start(profile, shared.extension, self.env, self.log)
        self.browser_version = self.browser.version()
        self.page = self.browser.open_tab(site.url("page.html"))
        self.references = {}

    def install_manifests(self, *extra):
        subprocess.run([self.shared.tarn_sign, "install-browser", *extra,
                        "--native", os.path.join(self.install, NATIVE)],
                       env={**os.environ, "HOME": self.home}, check=True,
                       stdout=subprocess.DEVNULL)

    def manifests(self):
        return [os.path.join(self.home, ".config", "chromium", "NativeMessagingHosts", MANIFEST),
                os.path.join(self.home, ".mozilla", "native-messaging-hosts", MANIFEST)]

    def reference(self, name):
        if name not in self.references:
            self.references[name] = self.shared.reference_answer(self.install, self.home, name)
        return self.references[name]

    def call(self, name, tab=None):
        return self.browser.evaluate(tab or self.page, f"tarnTest.call({json.dumps(name)})")

    def start(self, key, name, tab=None):
        self.browser.evaluate(tab or self.page,
                              f"tarnTest.start({json.dumps(key)}, {json.dumps(name)})")

    def finish(self, key, tab=None):
        return self.browser.evaluate(tab or self.page, f"tarnTest.pending[{json.dumps(key)}]")

    def hosts(self):
        return processes_running(os.path.join(self.install, HOST))

    def natives(self):
        return processes_running(os.path.join(self.install, NATIVE))

    def kill_during_large_sign(self, victim):
        """Starts a sign of the large document and kills victim() once the host has the
        whole request; returns the page's answer, None when the host answered first."""
        # An idle host first, so that what it reads from now on is the request.
        check(self.call("version.json") == self.reference("version.json"), "version failed")
        hosts = self.hosts()
        check(len(hosts) == 1, f"hosts running: {hosts}")
        before = bytes_read(hosts[0])
        self.start("large", "large-sign.json")
        wait_for(lambda: bytes_read(hosts[0]) >= before + self.shared.large_request_size,
                 "the host to read the request")
        kill_and_wait(victim())
        answer = self.finish("large")
        return None if answer.startswith("{\n") and '"result": "ok"' in answer else answer

    def close(self):
        self.browser.close()
        self.log.close()
        for pid in self.hosts() + self.natives():
            try:
                os.kill(pid, signal.SIGKILL)
            except ProcessLookupError:
                pass


# ---------------------------------------------------------------------------------------
# The cases: each takes the run and raises Failure.


def check_transport_error(answer, what):
    """The plug-in's one-line error text for a failure of the host or its transport."""
    try:
        response = json.loads(answer)
    except ValueError:
        raise Failure(f"{what} gave {answer[:300]!r}")
    check(list(response) == ["result", "error_code", "error_message"] and
          response["result"] == "error" and response["error_code"] == 100 and
          answer == SigningErrors.text(100, response["error_message"]),
          f"{what} gave {answer[:300]!r}")


def case_version(run):
    answer = run.call("version.json")
    check(answer == run.reference("version.json"),
          f"version answer differs from the host's: {answer!r}")
    return run.browser.version()


def case_sign(run):
    answer = run.call("small-sign.json")
    run.shared.verify_signatures(answer, run.work)
    check(answer == run.reference("small-sign.json"), "sign answer differs from the host's")
    return "2 signatures verified by xmlsec1"


def case_refused_address(run):
    tab = run.browser.open_tab(run.site.url("page.html", host="localhost"))
    check(run.browser.evaluate(tab, "typeof tarnSigning") == "object",
          "the page API is missing on a served page")
    answer = run.call("version.json", tab)
    check(answer == REFUSED, f"refused page got {answer!r}")
    # A page that names an allowed address in the message itself is judged by its own.
    forged = run.browser.evaluate(tab, """new Promise((resolve) => {
        addEventListener("message", (event) => {
            if (event.data && event.data.kind === "answer" && event.data.id === "forged") {
                resolve(event.data.text);
            }
        });
        postMessage({channel: "tarn-signing", kind: "request", id: "forged",
                     text: '{"type":"version"}', url: location.href.replace("localhost", "127.0.0.1"),
                     sender: {url: "http://127.0.0.1/"}}, "*");
    })""")
    check(forged == REFUSED, f"a page claiming an allowed address got {forged!r}")
    # The refusal ended the host; an allowed page goes on.
    check(run.call("version.json") == run.reference("version.json"), "next call failed")
    return "106"


def case_page_not_served(run):
    page = os.path.join(run.work, "local-page.html")
    shutil.copy(os.path.join(SITE, "page.html"), page)
    tab = run.browser.open_tab("file://" + page)
    check(run.browser.evaluate(tab, "typeof window.tarnTest") == "undefined"
          or run.browser.evaluate(tab, "document.title") != "",
          "the local page did not load")
    check(run.browser.evaluate(tab, "typeof window.tarnSigning") == "undefined",
          "the extension serves a file:// page")
    return "no tarnSigning on file://"


def case_large_answer(run):
    summary = run.browser.evaluate(run.page, "tarnTest.summary(tarnTest.call('large-sign.json'))")
    reference = run.reference("large-sign.json")
    check(summary["head"].startswith("{"), f"answer starts {summary['head'][:200]!r}")
    check(summary["length"] == len(reference), f"length {summary['length']} != {len(reference)}")
    check(summary["sha256"] == hashlib.sha256(reference.encode()).hexdigest(),
          "the large answer differs from the host's")
    check(len(reference.encode()) > 4 * ONE_MIB, "the large answer is not over 4 MiB")
    return f"{len(reference.encode())} bytes intact"


def case_two_tabs(run):
    second = run.browser.open_tab(run.site.url("page.html"))
    run.start("a", "large-sign.json")
    run.start("b", "small-sign.json", second)
    run.start("c", "version.json")
    first = run.browser.evaluate(run.page, "tarnTest.summary(tarnTest.pending.a)")
    check(first["sha256"] == hashlib.sha256(run.reference("large-sign.json").encode()).hexdigest(),
          "the first tab's answer differs")
    check(run.finish("b", second) == run.reference("small-sign.json"),
          "the second tab's answer differs")
    check(run.finish("c") == run.reference("version.json"), "the first tab's second answer differs")
    return "3 calls from 2 tabs"


def case_host_missing(run):
    kill_and_wait(run.hosts())
    host = os.path.join(run.install, HOST)
    os.rename(host, host + ".away")
    try:
        answer = run.call("version.json")
    finally:
        os.rename(host + ".away", host)
    check(answer == LAUNCH_FAILED, f"missing host gave {answer!r}")
    check(run.call("version.json") == run.reference("version.json"), "next call failed")
    return "100 launch"


def case_host_killed(run):
    for _ in range(3):
        answer = run.kill_during_large_sign(run.hosts)
        if answer is not None:
            break
    check(answer is not None, "the host always answered before it could be killed")
    check_transport_error(answer, "killed host")
    check(run.call("version.json") == run.reference("version.json"), "next call failed")
    return json.loads(answer)["error_message"]


def case_native_side_gone(run):
    answer = run.kill_during_large_sign(run.natives)
    check(answer in (READ_FAILED, None), f"killed native side gave {answer!r}")
    kill_and_wait(run.hosts())
    for manifest in run.manifests():
        os.remove(manifest)
    answer = run.call("version.json")
    check(answer == LAUNCH_FAILED, f"without the native side: {answer!r}")
    run.install_manifests()
    check(run.call("version.json") == run.reference("version.json"), "next call failed")
    return "100 read, 100 launch"


def case_sanitizer(run):
    native = os.path.join(run.install, NATIVE)
    with open(native, "rb") as f:
        check(b"__asan_init" in f.read(), "the native program is not a sanitizer build")
    pids = run.natives()
    check(pids, "no native program runs")
    with open(f"/proc/{pids[0]}/environ", "rb") as f:
        check(f"ASAN_OPTIONS=log_path={run.sanitizer_logs}".encode() in f.read(),
              "the native program did not get the sanitizer's log path")
    run.browser.close()
    # The browser closes the native program's input; it ends on its own and reports leaks.
    try:
        wait_for(lambda: not run.natives(), "the native program to end", limit=10)
    except Failure:
        pass
    reports = sorted(os.listdir(run.sanitizer_logs))
    texts = []
    for name in reports:
        with open(os.path.join(run.sanitizer_logs, name), errors="replace") as f:
            texts.append(f"--- {name}\n{f.read()[:3000]}")
    check(not reports, "sanitizer reports:\n" + "\n".join(texts))
    return "no reports"


def case_demo_page(run):
    tab = run.browser.open_tab(run.site.url("demo/index.html"))
    run.browser.wait_until(tab, "!document.getElementById('sign').disabled")
    check("Signing host 1.0.12.105" in run.browser.evaluate(tab, "document.getElementById('status').textContent"),
          "the demo page does not show the host's version")
    document = os.path.join(run.work, "contract.xml")
    shutil.copy(os.path.join(REPO, "tests", "fixtures", "sample-document.xml"), document)
    run.browser.set_file_input(tab, "#document", document)
    run.browser.evaluate(tab, "document.getElementById('sign').click()")
    run.browser.wait_until(tab, "tarnDemo.signedXml || !document.getElementById('result').hidden")
    answer = json.loads(run.browser.evaluate(tab, "tarnDemo.answer"))
    check(answer.get("result") == "ok", f"the demo page's answer: {answer}")
    shown = run.browser.evaluate(tab, "document.getElementById('certificate').textContent")
    check(answer["cert_serial"] in shown and answer["cert_expiry"] in shown,
          "the certificate facts are not shown")
    check(run.browser.evaluate(tab, "document.getElementById('download').download") ==
          "contract.signed.xml", "no download of the signed document")
    run.shared.verify_document(run.browser.evaluate(tab, "tarnDemo.signedXml").encode(), run.work)
    if hasattr(run.browser, "screenshot") and run.shared.build:
        picture = os.path.join(run.shared.build, "browser-demo.png")
        with open(picture, "wb") as f:
            f.write(run.browser.screenshot(tab, 900, 860))
        return f"signed, verified; screenshot {picture}"
    return "signed, verified"


# name, case, whether it also runs against the installed package (it leaves it alone)
CASES = [
    ("version", case_version, True),
    ("sign, verified by xmlsec1", case_sign, True),
    ("refused address", case_refused_address, True),
    ("page the extension does not serve", case_page_not_served, True),
    ("answer over 1 MiB", case_large_answer, True),
    ("two tabs at once", case_two_tabs, True),
    ("host missing", case_host_missing, False),
    ("host killed mid-request", case_host_killed, True),
    ("native side killed, then not installed", case_native_side_gone, False),
    ("demo page: pick, sign, facts, download", case_demo_page, True),
    ("sanitizer build, no reports", case_sanitizer, False),
]


def run_browser(shared, site, browser_class, work):
    print(f"== {browser_class.name}", flush=True)
    started = time.monotonic()
    run = Run(shared, browser_class, work, site)
    print(f"   browser ready in {time.monotonic() - started:.1f} s", flush=True)
    failures = 0
    cases = [(name, case) for name, case, packaged in CASES if shared.build or packaged]
    try:
        for name, case in cases:
            begin = time.monotonic()
            try:
                note = case(run)
                print(f"   ok    {name:42} {time.monotonic() - begin:5.2f} s  {note}", flush=True)
            except (Failure, BrowserError) as e:
                failures += 1
                print(f"   FAIL  {name:42} {time.monotonic() - begin:5.2f} s  {e}", flush=True)
            except Exception:
                failures += 1
                print(f"   FAIL  {name}\n{traceback.format_exc()}", flush=True)
    finally:
        run.close()
    print(f"   {browser_class.name}: {len(cases) - failures}/{len(cases)} passed in "
          f"{time.monotonic() - started:.1f} s", flush=True)
    if failures:
        print(f"   browser log: {run.log.name}")
    return failures


def main():
    parser = argparse.ArgumentParser()
    where = parser.add_mutually_exclusive_group(required=True)
    where.add_argument("--build", help="the build folder under test")
    where.add_argument("--installed", action="store_true", help="the installed package")
    parser.add_argument("--browser", action="append", choices=sorted(BROWSERS))
    parser.add_argument("--keep", action="store_true", help="keep the work folder")
    args = parser.parse_args()
    work = tempfile.mkdtemp(prefix="tarn-browser-tests.")
    failures = 0
    try:
        shared = Shared(work, os.path.abspath(args.build) if args.build else None)
        site = Site(shared.site)
        try:
            for name in args.browser or ["chromium", "firefox"]:
                failures += run_browser(shared, site, BROWSERS[name], os.path.join(work, name))
        finally:
            site.close()
    finally:
        if args.keep or failures:
            print(f"work folder: {work}")
        else:
            shutil.rmtree(work, ignore_errors=True)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
