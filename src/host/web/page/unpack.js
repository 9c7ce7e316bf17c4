// SPDX-License-Identifier: GPL-3.0-or-later
// @ts-check
// The program's WebAssembly or JavaScript, gzipped in base64 by
// tools/make_page.js in the page's block of that id, as it streams out
// unpacked; a browser without DecompressionStream unpacks it at once with the
// inflater the page carries as text (the block "inflater"), which runs only
// then. A browser that cannot unpack it rejects the promise.
import { bytesOf } from './bytes.js';

/**
 * @param {string} id
 * @param {string} type the answer's Content-Type
 * @returns {Promise<Response>}
 */
export function unpacked(id, type) {
  return new Promise((resolve) => {
    const text = /** @type {HTMLElement} */ (document.getElementById(id)).textContent || '';
    const gzipped = Uint8Array.fromBase64 ? Uint8Array.fromBase64(text) : bytesOf(atob(text));
    const bytes = window.DecompressionStream
      ? new Blob([gzipped]).stream().pipeThrough(new DecompressionStream('gzip')) : inflater().ungzip(gzipped);
    resolve(new Response(bytes, { headers: { 'Content-Type': type } }));
  });
}

// pako's inflater, run once from its block.
function inflater() {
  if (!window.pako) {
    runScript((/** @type {HTMLElement} */ (document.getElementById('inflater'))).textContent || '');
  }
  return /** @type {{ungzip: (bytes: Uint8Array) => Uint8Array<ArrayBuffer>}} */ (window.pako);
}

/** @param {string} text */
export function runScript(text) {
  const script = document.createElement('script');
  script.textContent = text;
  document.body.appendChild(script);
}
