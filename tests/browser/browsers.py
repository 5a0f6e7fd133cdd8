"""Headless Chromium over the DevTools protocol and Firefox over WebDriver BiDi, both built
into the browsers: a fresh profile each, the extension loaded from its folder, and page
script evaluated in a tab's own realm (where the extension's page API lives)."""

import json
import os
import shutil
import subprocess
import time

import websocket  # Debian's python3-websocket

# Bounds of the waits below; a browser that takes longer has failed.
STARTUP_LIMIT_S = 60
CALL_LIMIT_S = 120


class BrowserError(Exception):
    pass


def _wait_for_file(path, process, what):
    deadline = time.monotonic() + STARTUP_LIMIT_S
    while time.monotonic() < deadline:
        if process.poll() is not None:
            raise BrowserError(f"{what} ended with status {process.returncode} while starting")
        if os.path.exists(path) and os.path.getsize(path) > 0:
            with open(path, encoding="utf-8") as f:
                text = f.read()
            if text.strip():
                return text
        time.sleep(0.05)
    raise BrowserError(f"{what} wrote no {os.path.basename(path)}")


class _Socket:
    """Numbered commands over one websocket; events are set aside."""

    def __init__(self, url):
        self.ws = websocket.create_connection(url, timeout=CALL_LIMIT_S, enable_multithread=False,
                                              suppress_origin=True)
        self.next_id = 1

    def command(self, method, params, **extra):
        ident = self.next_id
        self.next_id += 1
        self.ws.send(json.dumps({"id": ident, "method": method, "params": params, **extra}))
        while True:
            message = json.loads(self.ws.recv())
            if message.get("id") != ident:
                continue
            if "error" in message and message["error"]:
                raise BrowserError(f"{method}: {message['error']} {message.get('message', '')}")
            return message.get("result", {})

    def close(self):
        try:
            self.ws.close()
        except Exception:  # the browser may have gone first
            pass


class _Browser:
    name = ""

    def __init__(self, process, profile):
        self.process = process
        self.profile = profile

    @classmethod
    def _connected(cls, process, profile, connect):
        """The browser once connect(browser) has set up its socket; a browser that fails to
        get there is ended."""
        browser = cls(process, profile)
        try:
            connect(browser)
        except Exception:
            process.kill()
            process.wait()
            raise
        return browser

    def close(self):
        self.socket.close()
        if self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()

    def evaluate(self, tab, expression):
        """The value of a JavaScript expression in the tab's page (promises are awaited)."""
        raise NotImplementedError

    def open_tab(self, url):
        raise NotImplementedError

    def set_file_input(self, tab, selector, path):
        """Chooses a file in the page's file input, as a user would."""
        raise NotImplementedError

    def wait_until(self, tab, expression):
        """Waits until the page expression is true."""
        deadline = time.monotonic() + CALL_LIMIT_S
        while time.monotonic() < deadline:
            if self.evaluate(tab, f"Boolean({expression})"):
                return
            time.sleep(0.02)
        raise BrowserError(f"page never got to {expression}")

    def wait_loaded(self, tab):
        deadline = time.monotonic() + STARTUP_LIMIT_S
        while time.monotonic() < deadline:
            if self.evaluate(tab, "document.readyState") == "complete":
                return
            time.sleep(0.02)
        raise BrowserError("page did not load")


class Chromium(_Browser):
    name = "chromium"
    program = "/usr/lib/chromium/chromium"

    @classmethod
    def start(cls, profile, extension, env, log):
        process = subprocess.Popen(
            [cls.program, "--headless=new", "--no-sandbox", f"--user-data-dir={profile}",
             "--remote-debugging-port=0", "--no-first-run", "--no-default-browser-check",
             "--disable-gpu", f"--load-extension={extension}",
             f"--disable-extensions-except={extension}", "about:blank"],
            env=env, stdout=log, stderr=log)

        def connect(browser):
            port, path = _wait_for_file(os.path.join(profile, "DevToolsActivePort"), process,
                                        "chromium").split("\n")[:2]
            browser.socket = _Socket(f"ws://127.0.0.1:{port}{path}")

        return cls._connected(process, profile, connect)

    def version(self):
        return self.socket.command("Browser.getVersion", {})["product"]

    def open_tab(self, url):
        target = self.socket.command("Target.createTarget", {"url": "about:blank"})["targetId"]
        session = self.socket.command("Target.attachToTarget",
                                      {"targetId": target, "flatten": True})["sessionId"]
        self.socket.command("Page.navigate", {"url": url}, sessionId=session)
        self.wait_loaded(session)
        return session

    def evaluate(self, tab, expression):
        result = self.socket.command(
            "Runtime.evaluate",
            {"expression": expression, "awaitPromise": True, "returnByValue": True}, sessionId=tab)
        if "exceptionDetails" in result:
            raise BrowserError(f"page script failed: {result['exceptionDetails']}")
        return result["result"].get("value")

    def set_file_input(self, tab, selector, path):
        root = self.socket.command("DOM.getDocument", {}, sessionId=tab)["root"]["nodeId"]
        node = self.socket.command("DOM.querySelector", {"nodeId": root, "selector": selector},
                                   sessionId=tab)["nodeId"]
        self.socket.command("DOM.setFileInputFiles", {"files": [path], "nodeId": node},
                            sessionId=tab)

    def screenshot(self, tab, width, height):
        import base64
        self.socket.command("Emulation.setDeviceMetricsOverride",
                            {"width": width, "height": height, "deviceScaleFactor": 1,
                             "mobile": False}, sessionId=tab)
        data = self.socket.command("Page.captureScreenshot", {"format": "png"}, sessionId=tab)
        return base64.b64decode(data["data"])


class Firefox(_Browser):
    name = "firefox"
    program = "firefox-esr"

    # A quiet fresh profile: no first-run pages, no update or telemetry traffic.
    PREFERENCES = {
        "browser.shell.checkDefaultBrowser": False,
        "browser.startup.homepage_override.mstone": "ignore",
        "datareporting.policy.dataSubmissionEnabled": False,
        "app.update.enabled": False,
        "extensions.autoDisableScopes": 0,
    }

    @classmethod
    def start(cls, profile, extension, env, log):
        os.makedirs(profile, exist_ok=True)
        with open(os.path.join(profile, "user.js"), "w", encoding="utf-8") as f:
            for key, value in cls.PREFERENCES.items():
                f.write(f"user_pref({json.dumps(key)}, {json.dumps(value)});\n")
        program = shutil.which(cls.program) or cls.program
        process = subprocess.Popen(
            [program, "--headless", "--no-remote", "--profile", profile,
             "--remote-debugging-port", "0"], env=env, stdout=log, stderr=log)

        def connect(browser):
            server = json.loads(_wait_for_file(os.path.join(profile, "WebDriverBiDiServer.json"),
                                               process, "firefox"))
            browser.socket = _Socket(f"ws://{server['ws_host']}:{server['ws_port']}/session")
            browser.capabilities = browser.socket.command("session.new",
                                                          {"capabilities": {}})["capabilities"]
            browser.socket.command("webExtension.install",
                                   {"extensionData": {"type": "path", "path": extension}})

        return cls._connected(process, profile, connect)

    def version(self):
        return f"{self.capabilities['browserName']}/{self.capabilities['browserVersion']}"

    def open_tab(self, url):
        context = self.socket.command("browsingContext.create", {"type": "tab"})["context"]
        self.socket.command("browsingContext.navigate",
                            {"context": context, "url": url, "wait": "complete"})
        return context

    def set_file_input(self, tab, selector, path):
        result = self.socket.command(
            "script.evaluate",
            {"expression": f"document.querySelector({json.dumps(selector)})",
             "target": {"context": tab}, "awaitPromise": False, "resultOwnership": "root"})
        self.socket.command("input.setFiles", {"context": tab, "files": [path],
                                               "element": {"sharedId": result["result"]["sharedId"]}})

    def evaluate(self, tab, expression):
        result = self.socket.command(
            "script.evaluate",
            {"expression": expression, "target": {"context": tab}, "awaitPromise": True,
             "resultOwnership": "none",
             "serializationOptions": {"maxObjectDepth": 4}})
        if result.get("type") != "success":
            raise BrowserError(f"page script failed: {result.get('exceptionDetails')}")
        return _bidi_value(result["result"])


def _bidi_value(remote):
    kind = remote["type"]
    if kind in ("undefined", "null"):
        return None
    if kind in ("string", "number", "boolean"):
        return remote["value"]
    if kind == "array":
        return [_bidi_value(item) for item in remote.get("value", [])]
    if kind == "object":
        return {key: _bidi_value(value) for key, value in remote.get("value", [])}
    raise BrowserError(f"cannot read a page value of type {kind}")


BROWSERS = {"chromium": Chromium, "firefox": Firefox}
