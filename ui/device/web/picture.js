// The size and place of the picture on the page (placed before page.js): it fills the
// limiting dimension of the space left for it, at any size and device pixel ratio, with every
// picture pixel drawn the same size to within one device pixel.
//
// The canvas is sized in whole device pixels and placed on a whole device pixel, so the
// browser's nearest-neighbour scaling (image-rendering: pixelated) never has a fraction of a
// device pixel to round: at s device pixels per picture pixel each picture pixel becomes
// floor(s) or ceil(s) device pixels, and no row or column is dropped or drawn twice over.
// Below one device pixel per picture pixel (a window narrower than the picture at ratio 1)
// the browser's smooth reduction is used instead, so every picture pixel still counts.
// "Whole pixels" keeps a whole number of device pixels per picture pixel (the crispest look,
// where it leaves room); it never cuts the picture off either.
(function () {
  'use strict';
  const W = 640, H = 480;
  const WHOLE_KEY = 'hs-whole-pixels';  // the choice, kept in the browser's local storage

  // [device pixels] kept free along the filled dimension, so the canvas can move to a place
  // that the browser keeps exactly (see place); at most this share of the space.
  const SLACK = 24, SLACK_SHARE = 0.04;

  /// The canvas for a space of width x height CSS pixels at (left, top) of the viewport:
  /// device pixels per picture pixel, size [device pixels], and place [device pixels of the
  /// viewport] with the range it may move in and stay inside (a pure function).
  function layout(left, top, width, height, ratio, whole) {
    // The whole device pixels inside the space.
    const x0 = Math.ceil(left * ratio - 1e-3), x1 = Math.floor((left + width) * ratio + 1e-3);
    const y0 = Math.ceil(top * ratio - 1e-3), y1 = Math.floor((top + height) * ratio + 1e-3);
    const free = (n) => n - Math.min(SLACK, Math.floor(SLACK_SHARE * n));
    let scale = Math.min((x1 - x0) / W, (y1 - y0) / H);
    if (whole && scale >= 1) {
      scale = Math.floor(scale);
    } else if (scale >= 1) {
      scale = Math.max(1, Math.min(free(x1 - x0) / W, free(y1 - y0) / H));
    }
    const deviceWidth = Math.max(1, Math.floor(W * scale + 1e-6));
    const deviceHeight = Math.max(1, Math.floor(H * scale + 1e-6));
    const range = (a, b, n) => ({ at: a + Math.floor((b - a - n) / 2), least: a, most: Math.max(a, b - n) });
    return {
      scale,
      smooth: scale < 1,
      deviceWidth,
      deviceHeight,
      x: range(x0, x1, deviceWidth),
      y: range(y0, y1, deviceHeight),
    };
  }

  let whole = false;
  try {
    whole = window.localStorage.getItem(WHOLE_KEY) === '1';
  } catch (e) {
    whole = false;  // no storage (a file page in some browsers): the default
  }

  // The browser keeps lengths in fractions of a CSS pixel (1/64 in chromium, 1/60 in
  // firefox), and most whole device pixels are none of them at a ratio such as 1.1 or 3: a
  // canvas edge a little off a device pixel is painted with a scale a little off, and a row
  // or column is lost or blended. So the size is the nearest one (fewer device pixels, or for
  // whole pixels more) that the browser keeps exactly, and the corner the nearest place to
  // the centred one, within the space, that it keeps exactly (or the nearest to exact).
  const offBy = (v) => Math.abs(v - Math.round(v));

  // dimension: 'width' or 'height'; device: the size wanted; step: -1 to try smaller sizes,
  // +1 larger ones; least, most: the sizes allowed.
  function size(canvas, dimension, device, ratio, step, least, most) {
    const to = (n) => {
      canvas.style[dimension] = (n / ratio) + 'px';
      return offBy(canvas.getBoundingClientRect()[dimension] * ratio);
    };
    let best = device, bestError = to(device);
    for (let k = 1; k <= SLACK && bestError > 1e-4; ++k) {
      const n = device + step * k;
      if (n < least || n > most) break;
      const error = to(n);
      if (error < bestError - 1e-6) {
        best = n;
        bestError = error;
      }
    }
    if (to(best) > 1e-4) to(device);  // nothing exact: the size asked for
    return Math.round(canvas.getBoundingClientRect()[dimension] * ratio);
  }

  // side: 'left' or 'top'; range: the device pixels the corner may take; origin: the
  // space's corner in the viewport [CSS pixels].
  function place(canvas, side, range, origin, ratio) {
    const to = (device) => {
      canvas.style[side] = (device / ratio - origin) + 'px';
      return offBy(canvas.getBoundingClientRect()[side] * ratio);
    };
    let best = range.at, bestError = to(range.at);
    for (let step = 1; step <= 2 * SLACK && bestError > 1e-4; ++step) {
      const device = range.at + (step % 2 ? 1 : -1) * Math.ceil(step / 2);  // +1, -1, +2, -2, ...
      if (device < range.least || device > range.most) continue;
      const error = to(device);
      if (error < bestError - 1e-6) {
        best = device;
        bestError = error;
      }
    }
    to(best);
  }

  let applied = '';  // the space and ratio of the last fit

  /// Sizes and places the canvas in the stage (which has neither border nor padding).
  function fit() {
    const canvas = document.getElementById('screen');
    const stage = document.getElementById('stage');
    if (!canvas || !stage) return;
    const ratio = window.devicePixelRatio || 1;
    const box = stage.getBoundingClientRect();
    // (clientWidth would round the size to whole CSS pixels.)
    const left = box.left, top = box.top;
    const l = layout(left, top, box.width, box.height, ratio, whole);
    // Whole pixels grow to the next exact size (no picture pixel below the factor), the
    // filling size shrinks to one (at least one device pixel for every picture pixel); a
    // smooth reduction needs neither.
    const step = whole ? 1 : -1;
    const fixed = l.smooth;
    const width = size(canvas, 'width', l.deviceWidth, ratio, fixed ? 0 : step,
      fixed ? l.deviceWidth : W, fixed ? l.deviceWidth : l.x.most - l.x.least + l.deviceWidth);
    const height = size(canvas, 'height', l.deviceHeight, ratio, fixed ? 0 : step,
      fixed ? l.deviceHeight : H, fixed ? l.deviceHeight : l.y.most - l.y.least + l.deviceHeight);
    const shift = (r, wanted, got) => ({ at: r.at + Math.floor((wanted - got) / 2), least: r.least,
      most: Math.max(r.least, r.most + wanted - got) });
    place(canvas, 'left', shift(l.x, l.deviceWidth, width), left, ratio);
    place(canvas, 'top', shift(l.y, l.deviceHeight, height), top, ratio);
    canvas.style.imageRendering = l.smooth ? 'auto' : '';
    applied = spaceKey();
  }

  function spaceKey() {
    const stage = document.getElementById('stage');
    const box = stage.getBoundingClientRect();
    return [box.left, box.top, box.width, box.height, window.devicePixelRatio, whole].join(' ');
  }

  /// Whole device pixels per picture pixel (true) or the filling size (false).
  function setWhole(on) {
    whole = !!on;
    try {
      window.localStorage.setItem(WHOLE_KEY, whole ? '1' : '0');
    } catch (e) {
      // kept for this visit only
    }
    fit();
  }

  // The stage changes size with the window, full screen, the on-screen keyboard and the
  // page's side panel; the ratio changes with the browser's zoom and between screens.
  function watch() {
    const stage = document.getElementById('stage');
    if (window.ResizeObserver && stage) {
      const observer = new ResizeObserver(fit);
      try {
        // Also a change of the ratio alone, where the browser reports the stage's size in
        // device pixels.
        observer.observe(stage, { box: 'device-pixel-content-box' });
      } catch (e) {
        observer.observe(stage);
      }
    }
    window.addEventListener('resize', fit);
    document.addEventListener('fullscreenchange', fit);
    // A new ratio at the same size in CSS pixels (zoom, another screen) is no resize.
    const watchRatio = () => {
      if (!window.matchMedia) return;
      const query = window.matchMedia(`(resolution: ${window.devicePixelRatio || 1}dppx)`);
      const changed = () => {
        query.removeEventListener('change', changed);
        fit();
        watchRatio();
      };
      query.addEventListener('change', changed);
    };
    watchRatio();
    // Not every browser tells a new ratio at the same size at all: a look once a second.
    let lastRatio = window.devicePixelRatio;
    setInterval(() => {
      if (window.devicePixelRatio !== lastRatio) {
        lastRatio = window.devicePixelRatio;
        fit();
      }
    }, 1000);
    const box = document.getElementById('whole');
    if (box) {
      box.checked = whole;
      box.addEventListener('change', () => setWhole(box.checked));
    }
    fit();
  }

  /// True when the canvas is fitted to the stage and ratio as they are (for tests).
  const fitted = () => applied === spaceKey();
  const picture = { layout, fit, setWhole, fitted, whole: () => whole };
  if (typeof Module === 'object') {
    Module.hsPicture = picture;
    if (typeof document === 'object') {
      if (document.readyState === 'loading') {
        document.addEventListener('DOMContentLoaded', watch);
      } else {
        watch();
      }
    }
  }
  if (typeof module === 'object' && module.exports) module.exports = picture;
})();
