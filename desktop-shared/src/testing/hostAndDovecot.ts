import { installHostTransport } from "../platform/shell";
import { HostHarness } from "./hostHarness";
import {
  makeTestPki,
  startDovecot,
  type DovecotOptions,
  type DovecotPeer,
  type TestPki,
} from "./loopbackPeers";

/** The bridge harness as this process's host, trusting a new test authority, beside a Dovecot that uses it. */
export interface HostAndDovecot {
  host: HostHarness;
  pki: TestPki;
  dovecot: DovecotPeer;
  stop(): Promise<void>;
}

export async function startHostAndDovecot(options: DovecotOptions): Promise<HostAndDovecot> {
  const pki = makeTestPki();
  const host = new HostHarness({ CORVANTA_HARNESS_EXTRA_CA: pki.caPem });
  installHostTransport(host);
  const dovecot = await startDovecot(pki, options);
  return {
    host,
    pki,
    dovecot,
    async stop() {
      await dovecot.stop();
      await host.close();
      pki.remove();
    },
  };
}
