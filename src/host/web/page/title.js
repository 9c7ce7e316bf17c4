// SPDX-License-Identifier: GPL-3.0-or-later
// @ts-check
// The canvas, before the rest of the page is read: its size, and the
// title's first picture, from the view kept in this browser (the one read of
// its storage before the first frame) and that view's picture as the
// program shows it, snapped by the script runner (tools/make_page.js puts
// the pictures in the block "title-pictures"): its pixels are the colours'
// runs.

/**
 * @typedef {{palette: number[][], runs: number[]}} TitlePicture
 * @typedef {{contrastKey: string, highContrast: boolean, teachersView: boolean,
 *   context: CanvasRenderingContext2D, image: ImageData}} Title
 */

const canvas = /** @type {HTMLCanvasElement} */ (document.getElementById('screen'));
const lessonBox = /** @type {HTMLElement} */ (document.getElementById('lesson'));
const context = /** @type {CanvasRenderingContext2D} */ (canvas.getContext('2d'));

// The 320 x 200 screen, each of its pixels a whole number of device pixels
// (devicePixelRatio) across and down, so that every column is as wide as
// the next and every row as high: the largest whole width that fits, with
// the whole height nearest to 4:3 (1.2 times the width's), or less where
// the room is low, never less than square; sized in CSS pixels from those.
// A smaller fit, not whole, when not even one device pixel fits. Sized at
// once, from the layout of the page read so far (the controls' bar and
// the canvas): a size first set by the observer, even in the frame that
// paints the canvas first, counts as the picture moving (a layout shift).
// Above a tablet's system keyboard only the visual viewport shows: the
// picture then stands at the top of its room and fits in what is seen of it.
function fitCanvas() {
  const shown = window.visualViewport;
  const covered = Boolean(shown && shown.scale <= 1 && shown.height < window.innerHeight - 1);
  const seen = covered && shown ? shown.offsetTop + shown.height - lessonBox.getBoundingClientRect().top : 0;
  const height = covered ? Math.max(0, Math.min(lessonBox.clientHeight, seen)) : lessonBox.clientHeight;
  lessonBox.classList.toggle('above-keyboard', covered);
  const size = canvasSize(lessonBox.clientWidth, height, window.devicePixelRatio || 1);
  canvas.style.width = size.width + 'px';
  canvas.style.height = size.height + 'px';
  if (covered) {
    canvas.scrollIntoView({ block: 'nearest' });
  }
}

/**
 * @param {number} width
 * @param {number} height
 * @param {number} ratio
 */
function canvasSize(width, height, ratio) {
  for (let across = Math.floor(width * ratio / 320); across >= 1; across--) {
    const down = Math.min(Math.round(1.2 * across), Math.floor(height * ratio / 200));
    if (down >= across) {
      return { width: 320 * across / ratio, height: 200 * down / ratio };
    }
  }
  const fit = Math.min(width / 320, height / 240);
  return { width: 320 * fit, height: 240 * fit };
}

/**
 * @param {TitlePicture} picture
 * @param {ImageData} image
 */
function paint(picture, image) {
  const pixels = new Uint32Array(image.data.buffer);
  const colours = picture.palette.map((rgb) =>
    new Uint32Array(new Uint8ClampedArray([rgb[0], rgb[1], rgb[2], 255]).buffer)[0]);
  for (let i = 0, at = 0; i < picture.runs.length; i += 2) {
    pixels.fill(colours[picture.runs[i]], at, at += picture.runs[i + 1]);
  }
  context.putImageData(image, 0, 0);
}

addEventListener('resize', fitCanvas);
if (window.visualViewport) {
  window.visualViewport.addEventListener('resize', fitCanvas);
}
if (window.ResizeObserver) {
  new ResizeObserver(fitCanvas).observe(lessonBox);
}
fitCanvas();

// The view the student chose in this browser, else the one the system asks
// for: high contrast with forced colours or a wish for more contrast.
/** @param {string} key */
function startsHigh(key) {
  let chosen = null;
  try {
    chosen = localStorage.getItem(key);
  } catch (error) {
    // a browser that keeps nothing has no choice kept
  }
  if (chosen === 'high' || chosen === 'faithful') {
    return chosen === 'high';
  }
  return matchMedia('(forced-colors: active), (prefers-contrast: more)').matches;
}

/** @type {Title} */
export const title = {
  contrastKey: 'quorvane-contrast',
  highContrast: false,
  teachersView: location.hash === '#teacher',
  context: context,
  image: context.createImageData(320, 200),
};
title.highContrast = startsHigh(title.contrastKey);
if (!title.teachersView) {
  const pictures = JSON.parse(/** @type {HTMLElement} */ (document.getElementById('title-pictures')).textContent || '');
  paint(pictures[title.highContrast ? 'high' : 'faithful'], title.image);
}
