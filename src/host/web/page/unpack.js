// SPDX-License-Identifier: GPL-3.0-or-later
// @ts-check
// The program's WebAssembly or JavaScript, gzipped in base64 by
// tools/make_page.js in the page's block of that id, as it streams out
// unpacked. A browser that cannot unpack it rejects the promise.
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
    const bytes = new Blob([gzipped]).stream().pipeThrough(new DecompressionStream('gzip'));
    resolve(new Response(bytes, { headers: { 'Content-Type': type } }));
  });
}
