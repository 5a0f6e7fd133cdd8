// The page's API: tarnSigning.processMessage(text) returns a promise of the answer text,
// the same text the plug-in's processMessage returns. It never rejects: failures come as
// JSON error texts.
"use strict";

(() => {
  const channel = "tarn-signing";
  const pending = new Map();
  let nextId = 1;

  window.addEventListener("message", (event) => {
    const data = event.data;
    if (event.source !== window || !data || data.channel !== channel || data.kind !== "answer") {
      return;
    }
    const resolve = pending.get(data.id);
    if (!resolve) return;
    pending.delete(data.id);
    resolve(data.text);
  });

  const processMessage = (text) =>
    new Promise((resolve) => {
      const id = nextId++;
      pending.set(id, resolve);
      // As with the plug-in, a missing text counts as an empty one.
      const request = text === undefined || text === null ? "" : String(text);
      window.postMessage({ channel, kind: "request", id, text: request }, "*");
    });

  Object.defineProperty(window, "tarnSigning", {
    value: Object.freeze({ processMessage }),
    enumerable: false,
    configurable: false,
    writable: false,
  });
})();
