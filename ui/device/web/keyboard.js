// The page's keys for a class without keyboards (placed before page.js): when the program
// waits for typed text or for any key, keys fitting what it asks for appear below the picture
// (a button each, named by its key), and a real text input is focused so that a tablet's or
// phone's own keyboard can open. Whatever is typed goes into the same key queue as the keys
// of a keyboard (Module.hsPushKey of page.js). The page backend tells what is awaited
// (Module.hsAwaiting, the numbers of web_backend.cpp's Awaited). Also the Caps Lock notice
// beside the picture.
(function () {
  'use strict';
  const AWAIT = { nothing: 0, number: 1, name: 2, anyKey: 3, running: 4 };

  // The keys of each kind of wait, row by row; a key is its KeyboardEvent.key name (shown as
  // it is), except "continue", which gives Enter.
  const DIGITS = ['1', '2', '3', '4', '5', '6', '7', '8', '9', '0'];
  const LAYOUTS = {
    [AWAIT.number]: [DIGITS, ['.', '-', 'Backspace', 'Enter', 'Escape']],
    [AWAIT.name]: [DIGITS, 'qwertyuiop'.split(''), 'asdfghjkl'.split(''), 'zxcvbnm'.split(''),
      ['Backspace', 'Enter', 'Escape']],
    [AWAIT.anyKey]: [['continue']],
    [AWAIT.running]: [['Escape']],
  };
  const CAPTIONS = {
    [AWAIT.number]: 'Type a number',
    [AWAIT.name]: 'Type a name',
    [AWAIT.anyKey]: 'Any key goes on (a tap on the picture too)',
    [AWAIT.running]: 'Escape stops the run',
  };
  // What the device's own keyboard should offer for each.
  const INPUT_MODES = { [AWAIT.number]: 'decimal', [AWAIT.name]: 'text' };

  const $ = (id) => document.getElementById(id);
  let awaited = AWAIT.nothing;
  const push = (name) => Module.hsPushKey && Module.hsPushKey(name);

  let panel = null, rows = null, caption = null, typing = null;
  function build() {
    const column = $('column');
    if (!column || panel) return;
    panel = document.createElement('div');
    panel.id = 'keys';
    panel.setAttribute('role', 'group');
    panel.setAttribute('aria-label', 'Keys for the program');
    panel.hidden = true;
    caption = document.createElement('p');
    caption.className = 'caption';
    typing = document.createElement('input');
    typing.id = 'typing';
    typing.type = 'text';
    typing.autocomplete = 'off';
    typing.setAttribute('autocapitalize', 'off');
    typing.setAttribute('autocorrect', 'off');
    typing.spellcheck = false;
    typing.setAttribute('aria-label', 'Typing for the program');
    typing.placeholder = 'or type here';
    rows = document.createElement('div');
    rows.className = 'rows';
    const head = document.createElement('div');
    head.className = 'head';
    head.append(caption, typing);
    panel.append(head, rows);
    column.appendChild(panel);
    watchTyping();
  }

  function keyButton(name) {
    const b = document.createElement('button');
    b.type = 'button';
    b.textContent = name;
    b.dataset.key = name === 'continue' ? 'Enter' : name;
    if (name.length > 1) b.className = 'wide';
    // Pressed at the touch, not at its end, and without taking the focus from the text
    // input (the device's keyboard stays open).
    b.addEventListener('pointerdown', (e) => {
      e.preventDefault();
      push(b.dataset.key);
      b.dataset.pressed = '1';
    });
    // A click without a pointer press first (the keyboard's Enter or Space on the button, a
    // screen reader) presses it too.
    b.addEventListener('click', () => {
      if (b.dataset.pressed) {
        delete b.dataset.pressed;
        return;
      }
      push(b.dataset.key);
    });
    return b;
  }

  function show(what) {
    build();
    if (!panel) return;
    const had = awaited;
    awaited = what;
    const layout = LAYOUTS[what];
    if (!layout) {
      panel.hidden = true;
      rows.textContent = '';
      if (document.activeElement === typing) $('screen').focus();
      return;
    }
    if (had !== what) {
      rows.textContent = '';
      for (const row of layout) {
        const line = document.createElement('div');
        line.className = 'row';
        for (const name of row) line.appendChild(keyButton(name));
        rows.appendChild(line);
      }
      caption.textContent = CAPTIONS[what];
    }
    const text = INPUT_MODES[what] !== undefined;
    typing.hidden = !text;
    if (text) typing.inputMode = INPUT_MODES[what];
    panel.hidden = false;
    if (text && document.activeElement !== typing) typing.focus({ preventScroll: true });
  }

  // The text input's keys: a keyboard's keys reach page.js's keydown as on the canvas; a
  // device keyboard's text (which often names no key) is taken as it is put in. The input
  // stays empty.
  function watchTyping() {
    typing.addEventListener('beforeinput', (e) => {
      e.preventDefault();
      if (e.inputType === 'insertText' || e.inputType === 'insertReplacementText' ||
          e.inputType === 'insertCompositionText') {
        for (const ch of e.data || '') push(ch);
      } else if (e.inputType === 'insertLineBreak' || e.inputType === 'insertParagraph') {
        push('Enter');
      } else if (e.inputType === 'deleteContentBackward') {
        push('Backspace');
      }
    });
    // Where beforeinput cannot be cancelled, what got in anyway is taken and cleared.
    typing.addEventListener('input', () => {
      for (const ch of typing.value) push(ch);
      typing.value = '';
    });
  }

  /// Called by the page backend with what the program now waits for.
  Module.hsAwaiting = show;
  /// What the program waits for, as last told (for tests).
  Module.hsAwaited = () => awaited;
  /// Where the keys go: the text input while it is shown (page.js focuses this, not the
  /// canvas, after a tap or a button of the page).
  Module.hsFocusTarget = () => (panel && !panel.hidden && !typing.hidden ? typing : null);

  // ---- Caps Lock -------------------------------------------------------------------------
  function capsLock(e) {
    if (!e.getModifierState) return;
    const notice = $('caps');
    if (notice) notice.hidden = !e.getModifierState('CapsLock');
  }
  window.addEventListener('keydown', capsLock, true);
  window.addEventListener('keyup', capsLock, true);
  window.addEventListener('pointerdown', capsLock, true);

  if (document.readyState === 'loading') {
    document.addEventListener('DOMContentLoaded', build);
  } else {
    build();
  }
})();
