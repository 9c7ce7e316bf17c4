// SPDX-License-Identifier: GPL-3.0-or-later
// @ts-check
// A file offered as a download: a link of its own, which a first click
// follows at once (later automatic downloads may be blocked, the link
// stays). A name that begins with a dot would lose it.

/** @param {string} name */
export function downloadName(name) {
  return name.charAt(0) === '.' ? 'NONAME' + name : name;
}

/**
 * @param {string} name
 * @param {BlobPart} bytes
 */
export function downloadLink(name, bytes) {
  const link = document.createElement('a');
  link.href = URL.createObjectURL(new Blob([bytes], { type: 'application/octet-stream' }));
  link.download = downloadName(name);
  link.textContent = 'Download ' + downloadName(name);
  return link;
}
