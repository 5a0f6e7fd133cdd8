// Helpers the browser tests call in the page: requests are files of this site, so large
// ones never travel through the test's own connection to the browser.
"use strict";

window.tarnTest = {
  pending: {},

  async request(name) {
    const response = await fetch(name);
    if (!response.ok) throw new Error(`${name}: ${response.status}`);
    return response.text();
  },

  async call(name) {
    return tarnSigning.processMessage(await this.request(name));
  },

  // Starts a call and keeps its promise under key, for calls that run side by side.
  start(key, name) {
    this.pending[key] = this.call(name);
    return true;
  },

  // Length and SHA-256 of an answer (the text's UTF-8 bytes), for answers too large to hand
  // back whole.
  async summary(answer) {
    const text = await answer;
    const digest = await crypto.subtle.digest("SHA-256", new TextEncoder().encode(text));
    const hex = [...new Uint8Array(digest)].map((b) => b.toString(16).padStart(2, "0")).join("");
    return { length: text.length, sha256: hex, head: text.slice(0, 400) };
  },
};
