// SPDX-License-Identifier: GPL-3.0-or-later
// The touch controls: a cross and two buttons per side, drawn over the page on a touch screen
// (at once where touch is the main pointer, else from the first touch; never for a mouse
// alone). The backend reads each side's controls as that side's gamepad (Module.pvTouchPad),
// so the game sees them as any pad and a replay keeps them as it keeps a pad. A phone gets the
// left side's controls, d-pad under the left thumb and buttons under the right; a tablet gets
// both sides, each at its own edge.
(() => {
  const M = (window.Module = window.Module || {});
  const svg = 'http://www.w3.org/2000/svg';
  const kDead = 0.22;      // of the cross's half size: a resting thumb walks nowhere
  const kDiagonal = 0.41;  // tan 22.5 degrees: eight directions of 45 degrees each
  const kTabletSide = 600; // CSS pixels of the shorter side from which two sets fit

  const sides = [0, 1].map(() => ({ x: 0, y: 0, jump: false, spike: false }));
  const owners = new Map(); // touch identifier -> { side, part, el }
  let root = null;
  let sets = 1;

  const shape = (name, attrs, parent) => {
    const el = document.createElementNS(svg, name);
    for (const [k, v] of Object.entries(attrs)) el.setAttribute(k, v);
    if (parent) parent.appendChild(el);
    return el;
  };

  // The cross: a rounded plus with an arrow in each arm; the arms light while held.
  const drawCross = () => {
    const pic = shape('svg', { viewBox: '0 0 120 120', class: 'pv-shape' });
    shape('path', {
      class: 'pv-face',
      d: 'M44 6h32a6 6 0 0 1 6 6v32h26a6 6 0 0 1 6 6v20a6 6 0 0 1-6 6H82v32a6 6 0 0 1-6 6H44' +
        'a6 6 0 0 1-6-6V76H12a6 6 0 0 1-6-6V50a6 6 0 0 1 6-6h26V12a6 6 0 0 1 6-6z',
    }, pic);
    const arms = { up: 'M60 14l12 16H48z', down: 'M60 106l12-16H48z',
      left: 'M14 60l16-12v24z', right: 'M106 60l-16-12v24z' };
    for (const [dir, d] of Object.entries(arms)) shape('path', { class: `pv-mark pv-${dir}`, d }, pic);
    shape('circle', { class: 'pv-hub', cx: 60, cy: 60, r: 9 }, pic);
    return pic;
  };

  // The buttons: an arrow up for the jump, a star for the spike.
  const drawButton = (kind) => {
    const pic = shape('svg', { viewBox: '0 0 100 100', class: 'pv-shape' });
    shape('circle', { class: 'pv-face', cx: 50, cy: 50, r: 45 }, pic);
    if (kind === 'jump') {
      shape('path', { class: 'pv-mark', d: 'M50 24l22 26H58v22H42V50H28z' }, pic);
    } else {
      const points = [];
      for (let i = 0; i < 10; ++i) {
        const r = i % 2 ? 12 : 28;
        const a = (Math.PI / 5) * i - Math.PI / 2;
        points.push(`${(50 + r * Math.cos(a)).toFixed(1)},${(52 + r * Math.sin(a)).toFixed(1)}`);
      }
      shape('polygon', { class: 'pv-mark', points: points.join(' ') }, pic);
    }
    return pic;
  };

  const control = (side, part) => {
    const el = document.createElement('div');
    el.className = `pv-control pv-${part}`;
    el.dataset.side = side;
    el.dataset.part = part;
    el.appendChild(part === 'cross' ? drawCross() : drawButton(part));
    return el;
  };

  const build = () => {
    root = document.createElement('div');
    root.id = 'pv-touch';
    root.setAttribute('aria-hidden', 'true');
    for (const side of [0, 1]) {
      const set = document.createElement('div');
      set.className = 'pv-set';
      set.dataset.side = side;
      const buttons = document.createElement('div');
      buttons.className = 'pv-buttons';
      buttons.append(control(side, 'jump'), control(side, 'spike'));
      set.append(control(side, 'cross'), buttons);
      root.appendChild(set);
    }
    for (const type of ['touchstart', 'touchmove', 'touchend', 'touchcancel']) {
      root.addEventListener(type, onTouch, { passive: false });
    }
    document.body.appendChild(root);
  };

  // Where on the cross a finger is, as -1, 0 or +1 across and down.
  const crossDirection = (el, touch) => {
    const box = el.getBoundingClientRect();
    const dx = (touch.clientX - (box.left + box.width / 2)) / (box.width / 2);
    const dy = (touch.clientY - (box.top + box.height / 2)) / (box.height / 2);
    if (Math.hypot(dx, dy) < kDead) return { x: 0, y: 0 };
    return {
      x: Math.abs(dx) >= kDiagonal * Math.abs(dy) ? Math.sign(dx) : 0,
      y: Math.abs(dy) >= kDiagonal * Math.abs(dx) ? Math.sign(dy) : 0,
    };
  };

  const update = () => {
    for (const s of sides) Object.assign(s, { x: 0, y: 0, jump: false, spike: false });
    for (const o of owners.values()) {
      const s = sides[o.side];
      if (o.part === 'cross') Object.assign(s, { x: o.x, y: o.y });
      else s[o.part] = true;
    }
    root.querySelectorAll('.pv-control').forEach((el) => {
      const s = sides[el.dataset.side];
      const part = el.dataset.part;
      if (part === 'cross') {
        el.classList.toggle('pv-on-up', s.y < 0);
        el.classList.toggle('pv-on-down', s.y > 0);
        el.classList.toggle('pv-on-left', s.x < 0);
        el.classList.toggle('pv-on-right', s.x > 0);
      } else {
        el.classList.toggle('pv-on', s[part]);
      }
    });
  };

  function onTouch(e) {
    const ending = e.type === 'touchend' || e.type === 'touchcancel';
    for (const t of e.changedTouches) {
      if (ending) {
        owners.delete(t.identifier);
        continue;
      }
      let o = owners.get(t.identifier);
      if (!o && e.type === 'touchstart') {
        const el = t.target instanceof Element ? t.target.closest('.pv-control') : null;
        if (!el) continue;
        o = { side: Number(el.dataset.side), part: el.dataset.part, el, x: 0, y: 0 };
        owners.set(t.identifier, o);
      }
      // A thumb sliding over the cross turns; one that slides off it keeps steering.
      if (o && o.part === 'cross') Object.assign(o, crossDirection(o.el, t));
    }
    // The page makes no mouse clicks, scrolls or zooms of a touch on the controls; the end of
    // a touch is left alone, as it is what lets the page start its sound.
    if (!ending && e.cancelable) e.preventDefault();
    update();
  }

  const layout = () => {
    // The screen as the player sees it: a page wider than the phone widens the page's own
    // frame past the screen's edges, which the controls keep to.
    const seen = window.visualViewport;
    const w = seen ? seen.width : window.innerWidth;
    const h = seen ? seen.height : window.innerHeight;
    if (seen) {
      Object.assign(root.style, {
        left: `${seen.offsetLeft}px`, top: `${seen.offsetTop}px`, width: `${w}px`, height: `${h}px`,
      });
    }
    sets = Math.min(w, h) >= kTabletSide ? 2 : 1;
    root.dataset.layout = sets === 1 ? 'one' : w > h ? 'edges' : 'corners';
    // A side whose controls went away lets go of what they held.
    for (const [id, o] of owners) if (o.side >= sets) owners.delete(id);
    update();
  };

  const show = () => {
    if (root) return;
    // The safe area of a phone's notch and rounded corners is measured only with the page
    // covering the whole screen.
    const viewport = document.querySelector('meta[name=viewport]');
    if (viewport && !/viewport-fit/.test(viewport.content)) viewport.content += ', viewport-fit=cover';
    document.documentElement.classList.add('pv-touch');
    build();
    layout();
    window.addEventListener('resize', layout);
    if (window.visualViewport) {
      window.visualViewport.addEventListener('resize', layout);
      window.visualViewport.addEventListener('scroll', layout);
    }
    window.removeEventListener('touchstart', show, true);
  };

  // What the backend asks: a side's cross and buttons as a pad's axes and buttons (the jump
  // is up, the spike the first button), or null while that side shows no controls.
  M.pvTouchPad = (side) => {
    if (!root || side < 0 || side >= sets) return null;
    const s = sides[side];
    return { x: s.x, y: s.jump ? -1 : s.y, buttons: s.spike ? 1 : 0 };
  };
  // The screen's touch points while the controls show, else 0: the game then names them.
  M.pvTouchPoints = () => (root ? Math.max(1, navigator.maxTouchPoints || 0) : 0);

  const start = () => {
    if (window.matchMedia && window.matchMedia('(pointer: coarse)').matches) show();
    else window.addEventListener('touchstart', show, { capture: true, passive: true });
  };
  if (document.body) start();
  else document.addEventListener('DOMContentLoaded', start);
})();
