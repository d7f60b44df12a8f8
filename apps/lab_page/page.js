// The lab page's script: draws the gas that the lab's own code (lab_page.cpp, the module
// `Module.LabPage`) runs, takes the controls, keeps the readouts and charts. Bundled with
// uPlot at build time (bundle.mjs) and put into the page before the module's loader, which
// takes the Module object set up here.
import uPlot from 'uplot';
import uPlotCss from 'uplot/dist/uPlot.min.css';
import { drawDiscs, speedColours, psiColour } from './draw.js';
import { csvText, download } from './files.js';

const $ = (id) => document.getElementById(id);
const TOP_SPEED = 12;  // the speed slider's top: as fast as it goes

// Simulated time per second of animation at a slider position below the top.
function speedOf(position) {
  return position >= TOP_SPEED ? Infinity : Math.pow(10, (position - 6) / 3);
}

// The settings of the address: ?n=&eta=&seed=&colour=&start=&speed=&play=
function addressSettings() {
  const q = new URLSearchParams(location.search);
  const number = (name, fallback) => (q.has(name) && Number.isFinite(Number(q.get(name))) ? Number(q.get(name)) : fallback);
  return {
    n: Math.round(number('n', 1000)),
    eta: number('eta', 0.5),
    seed: Math.max(0, Math.round(number('seed', 1))),
    colour: ['speed', 'psi6', 'plain'].includes(q.get('colour')) ? q.get('colour') : 'speed',
    triangular: q.get('start') === 'triangular',
    speed: q.get('speed') === 'max' ? TOP_SPEED : Math.min(TOP_SPEED, Math.max(0, Math.round(number('speed', 6)))),
    play: q.get('play') === '1',
  };
}

class Lab {
  constructor(M) {
    this.M = M;
    this.gas = null;
    this.playing = false;
    this.target = null;        // packing fraction the room is moving to, or null
    this.series = [];          // rows of the CSV
    this.finished = [];        // measurements before the last change: { eta, z, error }
    this.rateSeries = { t: [], rate: [], enskog: [] };
    this.energySeries = { t: [], exact: [], classic: [] };
    this.wall = { collisions: 0, since: performance.now(), rate: 0 };
    this.lastFrame = performance.now();
    this.lastCharts = 0;
    this.lastReadouts = 0;
    this.lastRow = 0;
    this.psiFrame = -1;
    this.frames = 0;
    this.psi = null;
    this.fps = { frames: 0, since: performance.now(), value: 0 };
  }

  // Starts a gas afresh from the start fields.
  start() {
    const n = Math.round(Number($('n-input').value));
    const eta = Number($('eta-input').value);
    const seed = Math.max(0, Math.round(Number($('seed-input').value)));
    const triangular = $('start-input').value === 'triangular';
    const refusal = n < 16 || n > 20000 ? 'N goes from 16 to 20000' :
      !(eta >= 0.01 && eta <= 0.74) ? 'eta goes from 0.01 to 0.74' : this.M.refusal(n, eta);
    if (refusal) {
      this.status(`Cannot start: ${refusal}.`);
      return false;
    }
    this.stopClassic();
    if (this.gas) this.gas.delete();
    this.gas = new this.M.LabPage(n, eta, seed, triangular);
    this.settings = { n, eta, seed, triangular };
    this.target = null;
    this.series = [];
    this.finished = [];
    this.rateSeries = { t: [], rate: [], enskog: [] };
    this.energySeries = { t: [], exact: [], classic: [] };
    this.psi = null;
    this.gSum = null;
    this.status(`${n} discs at eta ${eta} from the ${triangular ? 'triangular' : 'square'} lattice, seed ${seed}.`);
    $('side-by-side').disabled = n > 1000;
    if ($('side-by-side').checked && n <= 1000) this.startClassic();
    else $('side-by-side').checked = false;
    this.record(true);
    this.updateReadouts();
    this.updateCharts();
    return true;
  }

  status(text) {
    $('status').textContent = text;
  }

  setPlaying(on) {
    this.playing = on;
    $('play').textContent = on ? 'Pause' : 'Play';
    if (on && this.speed() === Infinity) this.pump();
  }

  speed() {
    return speedOf(Number($('speed').value));
  }

  // At the top speed the gas runs in tasks of its own between the frames (a frame's callback
  // alone would leave the processor idle until the next refresh).
  pump() {
    if (this.pumping) return;
    this.pumping = true;
    const channel = new MessageChannel();
    channel.port1.onmessage = () => {
      if (!this.playing || this.speed() !== Infinity || !this.gas) {
        this.pumping = false;
        return;
      }
      this.count(this.gas.run(Infinity, 8));
      channel.port2.postMessage(0);
    };
    channel.port2.postMessage(0);
  }

  count(collisions) {
    this.wall.collisions += collisions;
  }

  // A change of what is measured: the measurement so far becomes a point of the chart.
  keepMeasurement() {
    const g = this.gas;
    if (g.blocks() >= 2) this.finished.push({ eta: g.packing(), z: g.z(), error: g.zError() });
  }

  heat(factor) {
    this.keepMeasurement();
    this.gas.scaleSpeeds(Math.sqrt(factor));
    this.status(`Speeds scaled by ${Math.sqrt(factor).toFixed(4)}: kT now ${this.gas.kT().toPrecision(6)}.`);
    this.record(true);
    this.updateReadouts();
  }

  compressTo(eta) {
    if (!(eta >= 0.01 && eta <= 0.74)) {
      this.status('The packing fraction goes from 0.01 to 0.74.');
      return;
    }
    this.keepMeasurement();
    this.target = eta;
    this.status(`${eta > this.gas.packing() ? 'Compressing' : 'Expanding'} to eta ${eta}...`);
  }

  // Moves the room toward the target for at most `ms` milliseconds: the gas runs for about a
  // fifth of a collision per disc, then the room shrinks as far as the closest pair lets it
  // (at most 1 % of its side).
  compressStep(ms) {
    const began = performance.now();
    const g = this.gas;
    while (this.target !== null && performance.now() - began < ms) {
      this.count(g.run(0.2 / Math.max(g.enskogRate(), 1e-3), 2));
      const reached = g.compressToward(this.target, 0.01);
      // Reached: the room of that fraction, which reads back to it up to a rounding.
      if (Math.abs(reached - this.target) <= 1e-12 * this.target) {
        this.status(`At eta ${this.target}: no two discs overlap (closest pair ${g.smallest().toFixed(9)} d).`);
        this.target = null;
        this.record(true);
        this.updateReadouts();
      }
    }
  }

  startClassic() {
    if (!this.gas.startClassic()) {
      $('side-by-side').checked = false;
      this.status('The classroom step holds at most 1000 molecules.');
      return;
    }
    $('classic-figure').hidden = false;
    this.energySeries = { t: [], exact: [], classic: [] };
    this.classicSettle = 0;
  }

  stopClassic() {
    if (this.gas && this.gas.hasClassic()) this.gas.stopClassic();
    $('classic-figure').hidden = true;
  }

  frame(now) {
    const dt = Math.min(0.1, (now - this.lastFrame) / 1000);
    this.lastFrame = now;
    const g = this.gas;
    if (g) {
      if (this.playing && this.speed() !== Infinity) this.count(g.run(this.speed() * dt, 12));
      if (this.target !== null) this.compressStep(10);
      if (g.hasClassic()) g.runClassic(8);
      this.draw();
      // Text changes cost a layout of the page: four times a second is enough to read.
      if (now - this.lastReadouts >= 250) {
        this.updateReadouts();
        this.lastReadouts = now;
      }
      if (now - this.lastRow > 250) {
        this.record(false);
        this.lastRow = now;
      }
      if (now - this.lastCharts > 1000) {
        this.updateCharts();
        this.lastCharts = now;
      }
      if (now - this.wall.since > 1000) {
        this.wall.rate = (1000 * this.wall.collisions) / (now - this.wall.since);
        this.wall.collisions = 0;
        this.wall.since = now;
      }
    }
    ++this.fps.frames;
    if (now - this.fps.since > 1000) {
      this.fps.value = (1000 * this.fps.frames) / (now - this.fps.since);
      this.fps.frames = 0;
      this.fps.since = now;
    }
    requestAnimationFrame((t) => this.frame(t));
  }

  // The local psi6, worked out at most every few frames for a large gas.
  localPsi() {
    const n = this.gas.count();
    const every = n > 5000 ? 4 : 1;
    if (!this.psi || this.frames - this.psiFrame >= every) {
      this.psi = this.gas.localPsi6().slice();
      this.psiFrame = this.frames;
    }
    return this.psi;
  }

  draw() {
    ++this.frames;
    const g = this.gas;
    const colour = $('colour').value;
    const kT = g.kT();
    const view = $('view');
    fitCanvas(view);
    const speeds = colour === 'speed' ? g.speeds().slice() : null;
    const psi = colour === 'psi6' ? this.localPsi() : null;
    drawDiscs(view, g.side(), g.positions().slice(), (i) => {
      if (speeds) return speedColours.index(speeds[i], kT);
      if (psi) return psiColour(psi[2 * i], psi[2 * i + 1]);
      return 0;
    }, colour === 'speed' ? speedColours.styles : colour === 'psi6' ? psiColour.styles : ['rgb(224, 224, 224)']);
    if (g.hasClassic()) {
      const classic = $('classic-view');
      fitCanvas(classic);
      const cs = g.classicSpeeds().slice();
      drawDiscs(classic, g.side(), g.classicPositions().slice(), (i) => speedColours.index(cs[i], kT), speedColours.styles);
    }
  }

  updateReadouts() {
    const g = this.gas;
    const text = (id, value) => {
      const e = $(id);
      if (e.textContent !== value) e.textContent = value;
    };
    text('n', String(g.count()));
    text('eta', g.packing().toFixed(4));
    text('kT', g.kT().toPrecision(6));
    const z = g.z();
    text('z', g.settling() ? 'settling' : z.toFixed(4));
    text('z-error', g.blocks() >= 2 ? g.zError().toFixed(4) : '-');
    text('z-note', g.settling() ? '' : `over ${g.measured()} collisions`);
    text('henderson', this.M.hendersonZ(g.packing()).toFixed(4));
    text('collisions', String(g.collisions()));
    text('time', g.time().toFixed(3));
    text('energy-drift', g.energyDrift().toExponential(2));
    if (this.frames - (this.psiTextFrame || 0) >= 8 || !this.psiText) {
      this.psiTextFrame = this.frames;
      if ($('colour').value !== 'psi6') g.localPsi6();
      this.psiText = g.globalPsi6().toFixed(3);
    }
    text('psi6', this.psiText);
    text('rate', g.collisionRate().toFixed(3));
    text('enskog', g.enskogRate().toFixed(3));
    text('wall-rate', `${Math.round(this.wall.rate)} (${this.fps.value.toFixed(0)} frames/s)`);
    text('classic', g.hasClassic()
      ? `kT ${g.classicKT().toPrecision(6)}, energy ${(100 * g.classicEnergyDrift()).toFixed(2)} %, Z ${g.classicZ().toFixed(4)}`
      : 'off');
    $('classic').dataset.energyDrift = g.hasClassic() ? String(g.classicEnergyDrift()) : '';
  }

  // One row of the time series (forced: also when nothing ran).
  record(forced) {
    const g = this.gas;
    const last = this.series[this.series.length - 1];
    if (!forced && last && last.collisions === g.collisions()) return;
    this.series.push({
      time: g.time(), collisions: g.collisions(), eta: g.packing(), kT: g.kT(),
      z: g.settling() ? NaN : g.z(), zError: g.blocks() >= 2 ? g.zError() : NaN,
      energyDrift: g.energyDrift(), psi6: g.globalPsi6(), rate: g.collisionRate(), enskog: g.enskogRate(),
      classicKT: g.hasClassic() ? g.classicKT() : NaN, classicZ: g.hasClassic() ? g.classicZ() : NaN,
    });
    if (g.collisionRate() > 0) {
      this.rateSeries.t.push(g.time());
      this.rateSeries.rate.push(g.collisionRate());
      this.rateSeries.enskog.push(g.enskogRate());
    }
    if (g.hasClassic()) {
      this.energySeries.t.push(g.time());
      this.energySeries.exact.push(1 + g.energyDrift());
      this.energySeries.classic.push(1 + g.classicEnergyDrift());
    }
  }

  updateCharts() {
    if (!this.charts) this.charts = makeCharts();
    const g = this.gas;
    const M = this.M;
    // Z against eta: the curves on a grid, the published points and the measurements.
    const points = M.referencePoints(g.count());
    const measured = this.finished.slice();
    if (!g.settling() && g.blocks() >= 2) measured.push({ eta: g.packing(), z: g.z(), error: g.zError() });
    const xs = new Set();
    for (let k = 1; k <= 74; ++k) xs.add(k / 100);
    for (let k = 0; k < points.length; k += 2) xs.add(points[k]);
    for (const m of measured) xs.add(m.eta);
    const eta = [...xs].sort((a, b) => a - b);
    const at = (list, x) => { const m = list.find((p) => p.eta === x); return m ? m : null; };
    const refs = [];
    for (let k = 0; k < points.length; k += 2) refs.push({ eta: points[k], z: points[k + 1] });
    this.measuredPoints = measured;
    this.charts.z.setData([eta, eta.map((x) => (x <= 0.5 ? M.virialSeriesZ(x) : null)), eta.map((x) => M.hendersonZ(x)),
      eta.map((x) => (at(refs, x) ? at(refs, x).z : null)), eta.map((x) => (at(measured, x) ? at(measured, x).z : null))]);
    // Speeds against the two-dimensional Maxwell-Boltzmann distribution.
    const speeds = g.speeds();
    const kT = g.kT();
    const bins = 30, top = 4 * Math.sqrt(kT), width = top / bins;
    const counts = new Array(bins).fill(0);
    for (let i = 0; i < speeds.length; ++i) counts[Math.min(bins - 1, Math.floor(speeds[i] / width))] += 1;
    const v = counts.map((_, b) => (b + 0.5) * width);
    this.charts.speed.setData([v, counts.map((c) => c / (speeds.length * width)), v.map((x) => (x / kT) * Math.exp(-x * x / (2 * kT)))]);
    // g(r) out to five diameters, averaged over the snapshots since the room last changed.
    const rMax = Math.min(5, 0.5 * g.side());
    const gr = g.pairDistribution(rMax, 100).slice();
    if (!this.gSum || this.gSide !== g.side()) {
      this.gSum = new Float64Array(gr.length);
      this.gCount = 0;
      this.gSide = g.side();
    }
    for (let b = 0; b < gr.length; ++b) this.gSum[b] += gr[b];
    ++this.gCount;
    this.charts.g.setData([Array.from(gr, (_, b) => (b + 0.5) * rMax / 100), Array.from(this.gSum, (v) => v / this.gCount)]);
    this.charts.rate.setData([this.rateSeries.t, this.rateSeries.rate, this.rateSeries.enskog]);
    $('chart-energy').hidden = !g.hasClassic();
    if (g.hasClassic()) this.charts.energy.setData([this.energySeries.t, this.energySeries.exact, this.energySeries.classic]);
  }
}

// The canvas's pixels as many as the screen shows of it.
function fitCanvas(canvas) {
  const size = Math.max(100, Math.round(canvas.clientWidth * (window.devicePixelRatio || 1)));
  if (canvas.width !== size || canvas.height !== size) {
    canvas.width = size;
    canvas.height = size;
  }
}

function makeCharts() {
  const width = () => Math.max(280, Math.min(470, $('chart-z').clientWidth || 470));
  const base = (title, x, y) => ({
    title, width: width(), height: 200, legend: { show: true },
    scales: { x: { time: false } },
    axes: [{ label: x }, { label: y }],
  });
  const line = (label, stroke, dash) => ({ label, stroke, width: 1.5, dash, points: { show: false } });
  const dots = (label, stroke, size) => ({ label, stroke, fill: stroke, width: 0, paths: () => null,
    points: { show: true, size, stroke, fill: stroke } });
  const errorBars = (u) => {
    const list = lab.measuredPoints || [];
    const ctx = u.ctx;
    ctx.save();
    ctx.strokeStyle = '#c00';
    ctx.lineWidth = 1.5 * devicePixelRatio;
    for (const m of list) {
      const x = u.valToPos(m.eta, 'x', true);
      const y0 = u.valToPos(m.z - m.error, 'y', true), y1 = u.valToPos(m.z + m.error, 'y', true);
      ctx.beginPath();
      ctx.moveTo(x, y0);
      ctx.lineTo(x, y1);
      ctx.stroke();
    }
    ctx.restore();
  };
  const charts = {};
  charts.z = new uPlot({ ...base('Z against packing fraction', 'eta', 'Z'),
    scales: { x: { time: false }, y: { distr: 3 } },
    series: [{ label: 'eta' }, line('virial series', '#2a7', [4, 3]), line('Henderson', '#27c'),
      dots('published', '#000', 7), dots('measured', '#c00', 8)],
    hooks: { draw: [errorBars] } }, [[], [], [], [], []], $('chart-z'));
  charts.speed = new uPlot({ ...base('Speeds against Maxwell-Boltzmann', 'v', 'f(v)'),
    series: [{ label: 'v' }, { label: 'measured', stroke: '#c60', fill: 'rgba(204,102,0,0.3)', paths: uPlot.paths.bars({ size: [1, Infinity] }), points: { show: false } },
      line('(v/kT) exp(-v^2/2kT)', '#000')] }, [[], [], []], $('chart-speed'));
  charts.g = new uPlot({ ...base('Pair distribution g(r)', 'r / d', 'g'),
    series: [{ label: 'r' }, line('g(r)', '#62a')] }, [[], []], $('chart-g'));
  charts.rate = new uPlot({ ...base('Collision rate per disc', 'time', 'rate'),
    series: [{ label: 't' }, line('measured', '#c00'), line('Enskog', '#27c', [4, 3])] }, [[], [], []], $('chart-rate'));
  charts.energy = new uPlot({ ...base('Kinetic energy / start', 'time', 'K / K0'),
    series: [{ label: 't' }, line('exact', '#27c'), line('classroom step', '#c00')] }, [[], [], []], $('chart-energy'));
  window.addEventListener('resize', () => {
    for (const c of Object.values(charts)) c.setSize({ width: width(), height: 200 });
  });
  return charts;
}

let lab = null;

function wire(M) {
  lab = new Lab(M);
  window.labPage = lab;
  const s = addressSettings();
  $('n-input').value = s.n;
  $('eta-input').value = s.eta;
  $('seed-input').value = s.seed;
  $('start-input').value = s.triangular ? 'triangular' : 'square';
  $('colour').value = s.colour;
  $('speed').value = s.speed;
  const speedText = () => {
    const v = lab.speed();
    $('speed-text').textContent = v === Infinity ? 'as fast as it goes' : `${v.toPrecision(2)} time units / s`;
    if (lab.playing && v === Infinity) lab.pump();
  };
  speedText();
  $('speed').addEventListener('input', speedText);
  $('restart').addEventListener('click', () => lab.start() && lab.setPlaying(false));
  $('reset').addEventListener('click', () => {
    $('n-input').value = lab.settings.n;
    $('eta-input').value = lab.settings.eta;
    $('seed-input').value = lab.settings.seed;
    $('start-input').value = lab.settings.triangular ? 'triangular' : 'square';
    lab.start();
    lab.setPlaying(false);
  });
  $('play').addEventListener('click', () => lab.setPlaying(!lab.playing));
  $('view').addEventListener('click', () => lab.setPlaying(!lab.playing));
  $('step-collision').addEventListener('click', () => {
    lab.setPlaying(false);
    lab.count(lab.gas.runCollisions(1));
    lab.updateReadouts();
  });
  $('step-time').addEventListener('click', () => {
    lab.setPlaying(false);
    lab.count(lab.gas.run(0.1, 1000));
    lab.updateReadouts();
  });
  $('heat').addEventListener('click', () => lab.heat(2));
  $('cool').addEventListener('click', () => lab.heat(0.5));
  $('compress').addEventListener('click', () => lab.compressTo(Number($('target-eta').value)));
  $('side-by-side').addEventListener('change', () => {
    if ($('side-by-side').checked) lab.startClassic();
    else lab.stopClassic();
  });
  $('colour').addEventListener('change', () => { lab.psi = null; });
  $('export-csv').addEventListener('click', () => download('hardspheres-lab.csv', csvText(lab.series), 'text/csv'));
  $('export-config').addEventListener('click', () => {
    download('hardspheres-lab-configuration.txt', lab.gas.configuration(), 'text/plain');
  });
  $('export-png').addEventListener('click', () => {
    $('view').toBlob((blob) => download('hardspheres-lab.png', blob, 'image/png'), 'image/png');
  });
  // Served over http(s), the site's service worker (the classroom page's sw.js, which lists
  // this page's files) keeps this page too for use without a network, also when a class
  // opens only this page; the single file from a disk needs none.
  lab.offline = /^https?:$/.test(location.protocol) && 'serviceWorker' in navigator
    ? navigator.serviceWorker.register('sw.js').then(() => navigator.serviceWorker.ready).catch(() => null)
    : Promise.resolve(null);
  // The other page: the site's, or the single file beside this one.
  const single = /hardspheres-lab\.html$/.test(location.pathname);
  $('classroom').href = single ? 'hardspheres.html' : 'index.html';
  if (lab.start()) {
    lab.setPlaying(s.play);
  } else {
    // A link asking for what cannot start: the refusal stays in the status line and the
    // default gas runs instead.
    const refusal = $('status').textContent;
    $('n-input').value = 1000;
    $('eta-input').value = 0.5;
    lab.start();
    lab.status(`${refusal} Started 1000 discs at eta 0.5 instead.`);
  }
  requestAnimationFrame((t) => lab.frame(t));
  lab.ready = true;
}

const style = document.createElement('style');
style.textContent = uPlotCss;
document.head.appendChild(style);

const Module = (window.Module = window.Module || {});
Module.onRuntimeInitialized = () => wire(Module);
