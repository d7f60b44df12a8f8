// Drawing the discs at their true size in the periodic room, and the colours they are drawn in.

const TAU = 2 * Math.PI;

// The pixels of a disc of radius r (in pixels) around a pixel centre: those whose centres
// it covers, as offsets (dx, dy) and as offsets in the rows of a canvas `width` wide. Kept for
// the last radius asked for.
let lastStamp = null;
function stampOf(r, width) {
  if (lastStamp && lastStamp.r === r && lastStamp.width === width) return lastStamp;
  const reach = Math.ceil(r);
  const full = [];
  for (let dy = -reach; dy <= reach; ++dy) {
    for (let dx = -reach; dx <= reach; ++dx) {
      if (dx * dx + dy * dy <= r * r) full.push(dx, dy);
    }
  }
  const fullAt = Int32Array.from({ length: full.length / 2 }, (_, k) => full[2 * k + 1] * width + full[2 * k]);
  lastStamp = { r, width, reach, full, fullAt };
  return lastStamp;
}

// Per canvas: its pixels and a 32-bit view of them, kept while the size stays.
const buffers = new WeakMap();

// A colour style "rgb(r, g, b)" as its three channels.
function channels(style) {
  const m = /(\d+),\s*(\d+),\s*(\d+)/.exec(style);
  return m ? [Number(m[1]), Number(m[2]), Number(m[3])] : [224, 224, 224];
}

/// Draws n discs (centres xy = [x0, y0, x1, y1, ...] in a room of side `side`, diameter 1) on
/// the square canvas, y upwards; colourOf(i) is an index into styles ("rgb(r, g, b)"). The
/// discs are rasterized here, straight into the canvas's pixels (a pixel is a disc's when its
/// centre is): a disc near an edge of the room wraps onto the other side, as the periodic
/// room has it, and the cost is about that of the pixels drawn, which a path of arcs in the
/// browser's canvas, or shaded edges, would make several times higher.
export function drawDiscs(canvas, side, xy, colourOf, styles) {
  const w = canvas.width;
  let b = buffers.get(canvas);
  if (!b || b.image.width !== w) {
    const image = canvas.getContext('2d', { alpha: false }).createImageData(w, w);
    b = { image, pixels: new Uint32Array(image.data.buffer) };
    buffers.set(canvas, b);
  }
  const { image, pixels } = b;
  pixels.fill(0xff000000);
  const rgb = styles.map(channels);
  const colours = rgb.map(([cr, cg, cb]) => 0xff000000 | (cb << 16) | (cg << 8) | cr);
  const scale = w / side;
  // A disc less than a pixel across is still drawn a pixel wide.
  const stamp = stampOf(Math.max(0.5 * scale, 0.5), w);
  const { full, fullAt, reach } = stamp;
  const n = xy.length / 2;
  for (let i = 0; i < n; ++i) {
    const cx = Math.round(xy[2 * i] * scale), cy = Math.round(w - xy[2 * i + 1] * scale);
    const c = colourOf(i);
    const colour = colours[c];
    const base = cy * w + cx;
    const inside = cx - reach >= 0 && cx + reach < w && cy - reach >= 0 && cy + reach < w;
    if (inside) {
      for (let k = 0; k < fullAt.length; ++k) pixels[base + fullAt[k]] = colour;
    } else {
      for (let k = 0; k < full.length; k += 2) {
        pixels[(((cy + full[k + 1]) % w + w) % w) * w + (((cx + full[k]) % w + w) % w)] = colour;
      }
    }
  }
  canvas.getContext('2d', { alpha: false }).putImageData(image, 0, 0);
}

// HSL to "rgb(r, g, b)", for the tables below.
function hsl(h, s, l) {
  const a = s * Math.min(l, 1 - l);
  const f = (k) => {
    const t = (k + h / 30) % 12;
    return Math.round(255 * (l - a * Math.max(-1, Math.min(t - 3, 9 - t, 1))));
  };
  return `rgb(${f(0)}, ${f(8)}, ${f(4)})`;
}

/// Colours by speed: slow blue to fast red, over 0 .. 3 sqrt(kT).
export const speedColours = {
  styles: Array.from({ length: 16 }, (_, k) => hsl(240 - (240 * k) / 15, 0.9, 0.55)),
  index(speed, kT) {
    return Math.min(15, Math.floor((speed / (3 * Math.sqrt(kT))) * 16));
  },
};

const HUES = 24, SHADES = 4;

/// Colours by local psi6: its phase as the hue of a colour wheel, its modulus as brightness.
export function psiColour(modulus, phase) {
  const hue = Math.min(HUES - 1, Math.floor(((phase + Math.PI) / TAU) * HUES));
  const shade = Math.min(SHADES - 1, Math.floor(modulus * SHADES));
  return hue * SHADES + shade;
}
psiColour.styles = [];
for (let h = 0; h < HUES; ++h) {
  for (let s = 0; s < SHADES; ++s) {
    psiColour.styles.push(hsl(((h + 0.5) * 360) / HUES, 0.9, (8 + (50 * (s + 1)) / SHADES) / 100));
  }
}
