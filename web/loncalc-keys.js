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

  // Keys that give the program nothing to do (they beep or do nothing
  // there) and that the browser needs: zoom out, in and back, the address
  // bar, find again. In full screen with the whole keyboard they are the
  // program's too.
  function belongsToBrowser(event) {
    const ctrl = event.ctrlKey && !event.altKey && !event.metaKey;
    const zoomOrAddress = ['Minus', 'Equal', 'Digit0', 'NumpadAdd', 'NumpadSubtract', 'Numpad0', 'KeyL', 'KeyG'];
    if (ctrl && zoomOrAddress.includes(event.code)) return true;
    if (event.altKey && !event.ctrlKey && event.code === 'KeyD') return true;
    return !event.ctrlKey && !event.altKey && event.code === 'F3';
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
  // as ENTER, a tab as Tab.
  function typeText(text) {
    for (const character of text.replace(/\r\n/g, '\r')) {
      const point = character.codePointAt(0);
      if (character === '\r' || character === '\n') page.deliver({ code: 'Enter', character: 0 });
      else if (character === '\t') page.deliver({ code: 'Tab', character: 0 });
      else if (point >= 0x20) page.deliver({ code: '', character: point });
    }
  }

  // A phone's keyboard, an input method and a dead key followed by a letter
  // give text to the keyboard's input, not key events: it is typed from there.
  function takeTypedText() {
    const text = keyboard.value;
    keyboard.value = '';
    deadKey = false;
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
    keyboard.focus({ preventScroll: true });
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
  keyboard.addEventListener('input', (event) => { if (!event.isComposing) takeTypedText(); });
  keyboard.addEventListener('compositionend', takeTypedText);
  // A click or tap on the screen gives it the keys (and a phone its
  // keyboard), unless it ended a selection to copy.
  screenBox.addEventListener('click', () => { if (!selectionOnScreen()) focusKeyboard(); });
  const touchKeys = document.getElementById('touch-keys');
  touchKeys.addEventListener('mousedown', (event) => event.preventDefault());
  touchKeys.addEventListener('click', (event) => {
    const button = event.target.closest('button');
    if (button) touchKey(button);
  });
  return { focusKeyboard };
}
