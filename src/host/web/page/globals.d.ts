// SPDX-License-Identifier: GPL-3.0-or-later
// What the page's modules use that no module of theirs declares: the
// program's runtime object (its file system and exported functions), and
// what the page gives the runtime and page_library.js.
declare var Module: any;
declare var quorvanePage: any;
declare var quorvaneModules: Record<string, unknown>;
// tiny-inflate's inflater, once its block has run (unpack.js).
declare var tinyInflate: unknown;
interface Uint8ArrayConstructor {
  fromBase64?: (text: string) => Uint8Array<ArrayBuffer>;
}
