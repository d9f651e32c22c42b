import { afterAll, beforeAll } from "vitest";

import { installHostTransport } from "@corvanta/desktop-shared/platform/shell";
import { HostHarness } from "@corvanta/desktop-shared/testing/hostHarness";
import {
  makeTestPki,
  startDovecot,
  type DovecotPeer,
  type TestPki,
} from "@corvanta/desktop-shared/testing/loopbackPeers";
import { startSmtpServer, type SmtpServer } from "@corvanta/desktop-shared/testing/smtpServer";

export const SMTP_PASSWORD = "smtp-secret";

export interface MailPeers {
  pki: TestPki;
  /** A host trusting the test authority, installed as the page's transport. */
  host: HostHarness;
  /** Dovecot on IMAPS with `configExtra` in its configuration. */
  dovecot: DovecotPeer;
  /** The SMTP server, its login password `SMTP_PASSWORD`. */
  smtp: SmtpServer;
}

/** Starts the peers a sending suite talks to before the file's first test and stops them after its last. */
export function startMailPeersForFile(configExtra: string, onReady: (peers: MailPeers) => void): void {
  let peers: Partial<MailPeers> = {};
  beforeAll(async () => {
    const pki = makeTestPki();
    const host = new HostHarness({ CORVANTA_HARNESS_EXTRA_CA: pki.caPem });
    peers = { pki, host };
    installHostTransport(host);
    [peers.dovecot, peers.smtp] = await Promise.all([
      startDovecot(pki, { imaps: true, configExtra }),
      startSmtpServer(pki, SMTP_PASSWORD),
    ]);
    onReady(peers as MailPeers);
  }, 90_000);
  afterAll(async () => {
    await Promise.all([peers.dovecot?.stop(), peers.smtp?.stop()]);
    await peers.host?.close();
    peers.pki?.remove();
  });
}
