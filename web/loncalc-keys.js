// The program's keys from everything the browser gives: key events (in the
// user's layout), a phone's keyboard and an input method through a text
// input that is not seen, dead keys, pastes, the row of PC keys on touch
// screens; the browser's own keys left to it, and copying a selection.
// Part of the page's script (see loncalc-page.js).
function loncalcKeys(page) {
  'use strict';
  const screenBox = document.getElementById('screen-box');
  const keyboard = document.getElementById('keyboard');

  // The key event as the program's keys take it: the physical key, the one
  // character it types in the user's layout (KeyboardEvent.key), modifiers.
  function keyOfEvent(event) {
    const points = Array.from(event.key);
    // AltGr types a character of the layout; it is neither Ctrl nor Alt.
    const altGraph = event.getModifierState && event.getModifierState('AltGraph');
    return {
      code: event.code,
      character: points.length === 1 ? points[0].codePointAt(0) : 0,
      shift: event.shiftKey, ctrl: event.ctrlKey && !altGraph, alt: event.altKey && !altGraph,
    };
  }

  // The letter a key stands for in the browser's shortcuts: the layout's own
  // Latin letter, else (another script) the letter of its place.
  function letterOf(event) {
    if (/^[a-z]$/i.test(event.key)) return event.key.toLowerCase();
    const place = /^Key([A-Z])$/.exec(event.code);
    return place ? place[1].toLowerCase() : '';
  }

  // Keys the browser needs and that give the program nothing it lacks: they
  // beep or do nothing there, or do what another key does (Ctrl+R is Ins,
  // Ctrl+Shift+I is Tab). Decided by what the key means in the user's layout
  // (KeyboardEvent.key), never by its place: Ctrl with "-" is zoom out on a
  // German keyboard (the "-" of code Slash) as on a French one (Digit6). In
  // full screen with the whole keyboard they are the program's too.
  const ZOOM = ['-', '_', '+', '=', '0'];
  function belongsToBrowser(event) {
    const { ctrlKey: ctrl, altKey: alt, shiftKey: shift, key } = event;
    if (ctrl && !alt) {
      if (ZOOM.includes(key)) return true;
      if (key === 'PageUp' || key === 'PageDown' || key === 'F5') return true;  // tabs, reload
      const letter = letterOf(event);
      // The address bar, find again, reload (and without the cache), the
      // developer tools.
      return ['l', 'g', 'r'].includes(letter) || (shift && letter === 'i');
    }
    if (alt && !ctrl) {
      // Back and forward, the address bar.
      return (!shift && (key === 'ArrowLeft' || key === 'ArrowRight')) || letterOf(event) === 'd';
    }
    if (alt) return false;
    if (shift) return key === 'Tab' || key === 'F3' || key === 'F5';  // leave backwards; find, reload
    return ['F3', 'F5', 'F11', 'F12'].includes(key);  // find, reload, full screen, developer tools
  }

  function selectionOnScreen() {
    const selection = window.getSelection();
    return selection && !selection.isCollapsed && screenBox.contains(selection.anchorNode) ? selection : null;
  }

  function isCopy(event) {
    return event.ctrlKey && !event.altKey && event.code === 'KeyC' && selectionOnScreen();
  }

  function isPaste(event) {
    return (event.shiftKey && !event.ctrlKey && event.code === 'Insert') ||
      (event.ctrlKey && event.shiftKey && event.code === 'KeyV');
  }

  // The keys of the program's screen: the keyboard's input or nothing
  // focused. A focused button of the page takes its own keys.
  function forTheScreen(event) {
    const target = event.target;
    return target === keyboard || target === document.body || target === document.documentElement ||
      screenBox.contains(target);
  }

  let deadKey = false;  // a dead key was pressed: its composed text comes as input
  function onKeyDown(event) {
    if (!forTheScreen(event) || event.metaKey) return;
    if (event.key === 'Dead' || event.isComposing || event.keyCode === 229) {
      deadKey = event.key === 'Dead';
      return;
    }
    if (deadKey && Array.from(event.key).length === 1) {
      deadKey = false;
      return;
    }
    if (!page.wholeKeyboard()) {
      if (event.code === 'F6' && !event.ctrlKey && !event.altKey && !event.shiftKey) {
        // The way out of the screen for the keyboard: the page's controls.
        event.preventDefault();
        page.leaveScreen();
        return;
      }
      if (belongsToBrowser(event)) return;
    }
    if (isCopy(event)) {
      event.preventDefault();
      document.execCommand('copy');
      return;
    }
    if (isPaste(event)) {
      // The browser pastes into the keyboard's input; the paste event types it.
      if (document.activeElement !== keyboard) focusKeyboard();
      return;
    }
    if (['Shift', 'Control', 'Alt', 'AltGraph', 'Meta', 'CapsLock', 'NumLock'].includes(event.key)) return;
    if (page.deliver(keyOfEvent(event))) event.preventDefault();
  }

  // Text typed as keys: each character as the key that types it, a line end
  // as ENTER, a tab as Tab (see the page's deliver for characters code page
  // 437 lacks).
  function typeText(text) {
    for (const character of text.replace(/\r\n/g, '\r')) {
      const point = character.codePointAt(0);
      if (character === '\r' || character === '\n') page.deliver({ code: 'Enter', character: 0 });
      else if (character === '\t') page.deliver({ code: 'Tab', character: 0 });
      else if (point >= 0x20) page.deliver({ code: '', character: point, typed: true });
    }
  }

  // The text box holds the line being edited, its caret at the cursor, so
  // that a screen reader reviews the entry with its own keys. What a phone's
  // keyboard or an input method adds to it is typed; the box then shows the
  // entry again (the program's echo is the truth).
  let entry = { text: '', caret: 0 };
  let shown = '';  // the text the box holds
  let composing = false;
  let deferred = false;  // a selection on the screen held the entry back
  function showEntry() {
    if (composing) return;  // an input method's text stays until it commits
    // Setting the box's text or caret would take the selection away from
    // the screen: it waits until the selection is gone.
    deferred = Boolean(selectionOnScreen());
    if (deferred) return;
    if (keyboard.value !== entry.text) keyboard.value = entry.text;
    shown = entry.text;
    if (document.activeElement === keyboard) keyboard.setSelectionRange(entry.caret, entry.caret);
  }

  function mirror(line, cursor) {
    entry = line === null ? { text: '', caret: 0 } : { text: line, caret: Math.min(cursor, line.length) };
    showEntry();
  }

  // What was put into the box beside the entry it showed: the text between
  // the part they start with and the part they end with.
  function addedText(before, now) {
    let start = 0;
    while (start < before.length && start < now.length && before[start] === now[start]) start++;
    let end = 0;
    while (end < before.length - start && end < now.length - start &&
      before[before.length - 1 - end] === now[now.length - 1 - end]) end++;
    return now.slice(start, now.length - end);
  }

  // A phone's keyboard, an input method and a dead key followed by a letter
  // give text to the keyboard's input, not key events: it is typed from there.
  function takeTypedText() {
    const text = addedText(shown, keyboard.value);
    shown = keyboard.value;
    deadKey = false;
    showEntry();
    if (text) typeText(text);
  }

  function onBeforeInput(event) {
    const keys = { deleteContentBackward: 'Backspace', deleteContentForward: 'Delete',
      insertLineBreak: 'Enter', insertParagraph: 'Enter' };
    const code = keys[event.inputType];
    if (!code) return;
    event.preventDefault();
    page.deliver({ code, character: 0 });
  }

  function onPaste(event) {
    if (!page.takesKeys()) return;
    event.preventDefault();
    typeText(event.clipboardData ? event.clipboardData.getData('text/plain') : '');
  }

  // A copy of the screen's selection: its lines without the blanks after them.
  function onCopy(event) {
    const selection = selectionOnScreen();
    if (!selection || !event.clipboardData) return;
    const text = selection.toString().replace(/\u00A0/g, ' ').split('\n')
      .map((line) => line.replace(/ +$/, '')).join('\n');
    event.clipboardData.setData('text/plain', text);
    event.preventDefault();
  }

  function focusKeyboard() {
    // Focusing lays the page out first, even when the box has the focus.
    if (document.activeElement !== keyboard) keyboard.focus({ preventScroll: true });
  }

  // Focusing the text box takes the selection into it: the selection is put
  // back, and the box keeps the focus (and the dead keys their text).
  function keepFocus(event) {
    if (document.activeElement === keyboard || !(event.target instanceof Element)) return;
    if (event.target.closest('button, a, input, select, [contenteditable]')) return;
    const selection = window.getSelection();
    const kept = selection && !selection.isCollapsed ? selection.getRangeAt(0) : null;
    focusKeyboard();
    if (!kept) return;
    selection.removeAllRanges();
    selection.addRange(kept);
  }

  function touchKey(button) {
    const character = button.dataset.character ? button.dataset.character.codePointAt(0) : 0;
    page.deliver({ code: button.dataset.code, character, ctrl: button.dataset.ctrl === 'yes' });
    focusKeyboard();
  }

  document.addEventListener('keydown', onKeyDown);
  document.addEventListener('paste', onPaste);
  document.addEventListener('copy', onCopy);
  keyboard.addEventListener('beforeinput', onBeforeInput);
  keyboard.addEventListener('input', (event) => { if (!event.isComposing && !composing) takeTypedText(); });
  keyboard.addEventListener('compositionstart', () => { composing = true; });
  keyboard.addEventListener('focus', showEntry);
  document.addEventListener('selectionchange', () => { if (deferred && !selectionOnScreen()) showEntry(); });
  keyboard.addEventListener('compositionend', () => {
    composing = false;
    takeTypedText();
  });
  // A click or tap on the screen or on the page's background gives the
  // screen the keys (and a phone its keyboard); a selection made with the
  // mouse stays, to be copied.
  document.addEventListener('mouseup', keepFocus);
  const touchKeys = document.getElementById('touch-keys');
  touchKeys.addEventListener('mousedown', (event) => event.preventDefault());
  touchKeys.addEventListener('click', (event) => {
    const button = event.target.closest('button');
    if (button) touchKey(button);
  });
  return { focusKeyboard, mirror };
}
