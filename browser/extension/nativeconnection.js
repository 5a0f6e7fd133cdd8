// One port to the native program, opened on the first request and again after it closed.
// Requests are numbered; the native program answers them in order, each answer in one or
// more parts (the browsers take at most 1 MiB per message from a native program) that are
// joined here. A port that closes answers every request still open on it with an error text.
"use strict";

class TarnNativeConnection {
  constructor(runtime, hostName) {
    this.runtime = runtime;
    this.hostName = hostName;
    this.port = null;
    this.nextId = 1;
  }

  // The answer text for request text from a page at url; never rejects.
  request(url, text) {
    return new Promise((resolve) => {
      let port;
      try {
        port = this.openPort();
      } catch (error) {
        resolve(tarnAnswers.errorText(tarnAnswers.launchFailed));
        return;
      }
      const id = this.nextId++;
      port.tarn.pending.set(id, { resolve, parts: [] });
      try {
        port.postMessage({ id, url, message: text });
      } catch (error) {
        this.closed(port);
      }
    });
  }

  openPort() {
    if (this.port) return this.port;
    const port = this.runtime.connectNative(this.hostName);
    port.tarn = { ready: false, pending: new Map() };
    port.onMessage.addListener((message) => this.received(port, message));
    port.onDisconnect.addListener(() => this.closed(port));
    this.port = port;
    return port;
  }

  received(port, message) {
    const state = port.tarn;
    if (message && message.ready === true) {
      state.ready = true;
      return;
    }
    if (!message || typeof message.part !== "string") return;
    // An answer without an id answers the oldest request: requests are answered in order.
    const id = typeof message.id === "number" ? message.id : state.pending.keys().next().value;
    const entry = state.pending.get(id);
    if (!entry) return;
    entry.parts.push(message.part);
    if (message.more === true) return;
    state.pending.delete(id);
    entry.resolve(entry.parts.join(""));
  }

  closed(port) {
    // Reading lastError marks it as seen; its text is the browser's, not the page's business.
    void this.runtime.lastError;
    if (this.port === port) this.port = null;
    const state = port.tarn;
    const text = tarnAnswers.errorText(state.ready ? tarnAnswers.readFailed : tarnAnswers.launchFailed);
    const pending = [...state.pending.values()];
    state.pending.clear();
    try {
      port.disconnect();
    } catch (error) {
      // already closed
    }
    for (const entry of pending) entry.resolve(text);
  }
}
