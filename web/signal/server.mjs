// SPDX-License-Identifier: GPL-3.0-or-later
// The meeting service on the command line (scripts/serve-online.sh starts it with the TURN
// server):
//   node server.mjs [--port 7346] [--listen ADDRESS] [--stun HOST:PORT] [--turn HOST:PORT]
//                   [--turn-secret-file FILE]
// The TURN secret is read from the file, never from the command line, and never printed.
import { readFileSync } from 'node:fs';
import { startMeetings } from './meetings.mjs';

const options = { port: 7346, listen: undefined, stun: '', turn: '', turnSecret: '' };
const args = process.argv.slice(2);
const usage = (why) => {
  console.error(`meetings: ${why}\nusage: node server.mjs [--port N] [--listen ADDRESS] ` +
    '[--stun HOST:PORT] [--turn HOST:PORT] [--turn-secret-file FILE]');
  process.exit(2);
};
for (let i = 0; i < args.length; ++i) {
  const value = args[i + 1];
  switch (args[i]) {
    case '--port':
      if (!/^\d+$/.test(value || '') || Number(value) > 65535) usage(`bad port ${value}`);
      options.port = Number(value);
      break;
    case '--listen': options.listen = value; break;
    case '--stun': options.stun = value; break;
    case '--turn': options.turn = value; break;
    case '--turn-secret-file':
      try {
        options.turnSecret = readFileSync(value, 'utf8').trim();
      } catch (e) {
        usage(`cannot read the TURN secret file ${value}`);
      }
      break;
    default: usage(`unknown option ${args[i]}`);
  }
  if (value === undefined) usage(`${args[i]} needs a value`);
  ++i;
}
if (options.turn && !options.turnSecret) usage('--turn needs --turn-secret-file');

const service = await startMeetings({ ...options, log: (line) => console.log(line) });
const stop = async () => {
  await service.close();
  process.exit(0);
};
process.on('SIGTERM', stop);
process.on('SIGINT', stop);
