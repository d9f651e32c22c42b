import {
  makeTestPki,
  startDovecot,
  type DovecotPeer,
  type TestPki,
} from "../../desktop-shared/src/testing/loopbackPeers";
import { FakeAuthBackend } from "../../packages/core/src/testing/fakeAuthBackend";
import { startBackendThroughProxy, type BackendThroughProxy } from "./backendThroughProxy";

/** The fake backend behind the build's own origin, and a Dovecot the shipped binary may reach. */
export interface BackendPeers {
  pki: TestPki;
  backend: FakeAuthBackend;
  proxy: BackendThroughProxy;
  dovecot: DovecotPeer;
}

export async function startBackendPeers(): Promise<BackendPeers> {
  const pki = makeTestPki();
  const backend = await new FakeAuthBackend().start();
  const [proxy, dovecot] = await Promise.all([
    startBackendThroughProxy(backend.base),
    // The shipped binary trusts only public roots: plaintext IMAP, allowed only on 127.0.0.1.
    startDovecot(pki, { plaintext: true, configExtra: "ssl = no" }),
  ]);
  return { pki, backend, proxy, dovecot };
}

/** Stops whichever of them started. */
export async function stopBackendPeers(peers: Partial<BackendPeers>): Promise<void> {
  await peers.proxy?.stop();
  await peers.backend?.stop();
  await peers.dovecot?.stop();
  peers.pki?.remove();
}
