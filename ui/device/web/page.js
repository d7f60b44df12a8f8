// The page around the program (placed before the generated module code): the canvas and its
// place (web/picture.js), the event queue that the page backend (ui/device/web_backend.cpp) takes at each
// poll, the yields that give the browser its thread, the page's buttons and the end of the
// program. The working folder and the files panel are files.js's.
(function () {
  'use strict';
  const W = 640, H = 480;
  // The kinds of event records, as the page backend reads them.
  const EVENT = { character: 1, namedKey: 2, move: 3, down: 4, up: 5, picture: 6, inside: 7 };

  const $ = (id) => document.getElementById(id);
  const canvas = $('screen');
  const stage = $('stage');
  // Opaque, as every pixel of the program's picture is: the browser has no blending to do
  // when it paints the canvas, which it does at every yield of a run.
  const context = canvas.getContext('2d', { alpha: false });
  let ended = false;

  function status(text) {
    $('status').textContent = text;
  }
  Module.hsStatus = status;

  // The program's vector loops use WebAssembly's 128-bit SIMD; a browser without it cannot
  // load the program at all, so the page says so (a module of one SIMD instruction).
  const SIMD_PROBE = new Uint8Array([0, 97, 115, 109, 1, 0, 0, 0, 1, 5, 1, 96, 0, 1, 123, 3, 2, 1, 0,
    10, 10, 1, 8, 0, 65, 0, 253, 15, 253, 98, 11]);
  if (typeof WebAssembly !== 'object' || !WebAssembly.validate(SIMD_PROBE)) {
    status('This browser is too old for the program: it needs WebAssembly SIMD ' +
           '(Chrome or Edge 91, Firefox 89, Safari 16.4 or later)');
  }
  Module.onAbort = () => status('The program stopped because of an error in the page');
  // The lab page: the site's, or the single file beside this one.
  if (/hardspheres\.html$/.test(location.pathname)) $('lab').href = 'hardspheres-lab.html';

  // ---- The picture -----------------------------------------------------------------------

  // The pixels are read straight from the program's memory (a view made afresh each time,
  // since the memory may have grown), not copied into a picture of the page's first.
  Module.hsShow = function (pixels) {
    context.putImageData(new ImageData(new Uint8ClampedArray(pixels.buffer, pixels.byteOffset, pixels.length), W, H), 0, 0);
  };

  // The canvas's size and place (web/picture.js).
  const fit = () => Module.hsPicture.fit();
  // Keys go to the canvas, or to the text input of the on-screen keys while the program
  // waits for typing (web/keyboard.js), so a device's own keyboard stays open.
  function focusPage() {
    const target = Module.hsFocusTarget && Module.hsFocusTarget();
    (target || canvas).focus({ preventScroll: true });
  }

  // Full screen holds the picture and the on-screen keyboard, not the side panel.
  function toggleFullScreen() {
    const column = $('column');
    if (document.fullscreenElement) {
      document.exitFullscreen();
    } else if (column.requestFullscreen) {
      column.requestFullscreen().catch(() => status('Full screen is not allowed here'));
    }
    focusPage();
  }

  // ---- Events for the program ------------------------------------------------------------

  const queue = [];  // four numbers an event: kind and three values
  let wakeSleeper = null;  // ends the program's sleep while it waits for input
  function push(kind, a, b, c) {
    if (ended) return;
    queue.push(kind, a | 0, b | 0, c | 0);
    if (wakeSleeper) wakeSleeper();
  }

  Module.hsTakeEvents = function (heap, at, capacity) {
    const n = Math.min(capacity, queue.length / 4);
    for (let i = 0; i < n * 4; ++i) heap[at + i] = queue[i];
    queue.splice(0, n * 4);
    return n;
  };

  // The names of the keys without a character that the program reads (KeyboardEvent.key),
  // given by the page backend; an event names a key by its place in this list. Until the
  // backend exists (on a first visit the program writes the default configuration before,
  // and its flush to the browser's storage gives the browser its thread) such keys wait
  // here by name: an Enter pressed as the program starts is not lost.
  let keyNames = null;
  const early = [];
  Module.hsKeyNames = (names) => {
    keyNames = names;
    for (const name of early.splice(0)) pushKey(name);
  };
  // Every key name the program can have (those the backend gives are among them).
  const NAMED = /^(Enter|Escape|Backspace|Tab|Arrow(Up|Down|Left|Right)|Home|End|Page(Up|Down)|Insert|Delete|F([1-9]|10))$/;
  /// A key for the program by its KeyboardEvent.key name; false when the program has no use
  /// for it. (Also for the on-screen keyboard, web/keyboard.js.)
  function pushKey(name) {
    if (ended) return false;
    if (keyNames === null) {
      // Kept in order with the characters typed after it.
      if (!NAMED.test(name) && !(name.length === 1 && name >= ' ' && name < '\x7f')) return false;
      early.push(name);
      return true;
    }
    const named = keyNames.indexOf(name);
    if (named >= 0) {
      push(EVENT.namedKey, named, 0, 0);
      return true;
    }
    if (name.length !== 1) return false;
    const code = name.charCodeAt(0);
    if (code < 32 || code >= 127) return false;
    push(EVENT.character, code, 0, 0);
    return true;
  }
  Module.hsPushKey = pushKey;
  window.addEventListener('keydown', (e) => {
    if (ended) return;
    const target = e.target;
    // The page's own inputs and the panels marked so keep their keys (Enter on a panel's
    // button is its own); the on-screen keys' text input passes them on.
    if (target && target.id !== 'typing' && (target.tagName === 'INPUT' || target.tagName === 'SELECT' ||
                                             (target.closest && target.closest('[data-own-keys]')))) return;
    if (e.key === 'F11') {
      e.preventDefault();
      toggleFullScreen();
      return;
    }
    if (e.key === 'F12') {
      e.preventDefault();
      push(EVENT.picture, 0, 0, 0);
      return;
    }
    if (e.key.length === 1 && (e.ctrlKey || e.altKey || e.metaKey)) return;
    if (pushKey(e.key)) e.preventDefault();
  });

  // The pointer in picture pixels (outside the picture too, while a button holds it).
  function pointerAt(e) {
    const r = canvas.getBoundingClientRect();
    return [Math.floor((e.clientX - r.left) * W / r.width), Math.floor((e.clientY - r.top) * H / r.height)];
  }
  let held = 0;  // buttons down as the program was told: 1 left, 2 right, 4 middle
  function pointer(e) {
    const [x, y] = pointerAt(e);
    push(EVENT.move, x, y, 0);
    const now = e.buttons & 7;
    for (const bit of [1, 2, 4]) {
      if ((now & bit) && !(held & bit)) push(EVENT.down, bit, x, y);
      if (!(now & bit) && (held & bit)) push(EVENT.up, bit, x, y);
    }
    held = now;
  }
  canvas.addEventListener('pointerdown', (e) => {
    canvas.setPointerCapture(e.pointerId);
    focusPage();
    e.preventDefault();
    pointer(e);
  });
  canvas.addEventListener('pointermove', pointer);
  canvas.addEventListener('pointerup', pointer);
  canvas.addEventListener('pointercancel', pointer);
  canvas.addEventListener('pointerenter', () => push(EVENT.inside, 1, 0, 0));
  canvas.addEventListener('pointerleave', () => push(EVENT.inside, 0, 0, 0));
  canvas.addEventListener('contextmenu', (e) => e.preventDefault());

  // ---- Giving the browser its thread -----------------------------------------------------

  // A message to ourselves runs as soon as the browser has done its waiting work; timers
  // that the program nests are clamped to several milliseconds.
  const channel = new MessageChannel();
  const woken = [];
  channel.port1.onmessage = () => {
    const wake = woken.shift();
    if (wake) wake();
  };
  let waitingSince = null;  // [ms] since when the program has only slept, waiting for input
  /// True when the program has been waiting for input, with everything given to it taken,
  /// for at least ms (for tests).
  Module.hsWaiting = (ms) => queue.length === 0 && waitingSince !== null && performance.now() - waitingSince >= ms;
  Module.hsYield = function (ms, waiting) {
    if (!waiting) {
      waitingSince = null;
    } else if (waitingSince === null) {
      waitingSince = performance.now();
    }
    return new Promise((resolve) => {
      if (ms > 0) {
        // Input ends the sleep at once, so the program answers without waiting for the timer.
        const timer = setTimeout(() => {
          wakeSleeper = null;
          resolve();
        }, ms);
        wakeSleeper = () => {
          wakeSleeper = null;
          clearTimeout(timer);
          resolve();
        };
      } else {
        woken.push(resolve);
        channel.port2.postMessage(0);
      }
    });
  };

  Module.onRuntimeInitialized = () => {
    status('');
    fit();
    focusPage();
  };

  // ---- Page buttons ----------------------------------------------------------------------

  function download(name, bytes, type) {
    const url = URL.createObjectURL(new Blob([bytes], { type: type }));
    const a = document.createElement('a');
    a.href = url;
    a.download = name;
    document.body.appendChild(a);
    a.click();
    a.remove();
    setTimeout(() => URL.revokeObjectURL(url), 60000);
  }
  Module.hsDownload = download;

  function button(id, action) {
    $(id).addEventListener('click', (e) => {
      e.currentTarget.blur();
      action();
      focusPage();
    });
  }
  button('full', toggleFullScreen);
  button('picture', () => push(EVENT.picture, 0, 0, 0));

  // ---- The end of the program ------------------------------------------------------------

  let closingText = '';
  Module.hsEnded = (text) => {
    closingText = text;
  };
  Module.onExit = () => {
    ended = true;
    $('closing').textContent = closingText.replace(/\s+$/, '');
    $('end').hidden = false;
    $('again').focus();
    if (Module.hsEndedHook) Module.hsEndedHook();
  };
  $('again').addEventListener('click', () => window.location.reload());

  // The program's text lines (also what it writes on its text screen), kept for the page.
  // Not copied to the browser's console: a run writes a line every hundred steps, and each
  // console line costs the browser far more than the line's hundred steps.
  Module.hsOutput = [];
  Module.print = (line) => {
    Module.hsOutput.push(line);
  };
})();
