import { execFileSync } from "node:child_process";
import { rmSync } from "node:fs";

import {
  makeTestPki,
  startDovecot,
  type DovecotPeer,
  type TestPki,
} from "../../desktop-shared/src/testing/loopbackPeers";
import { startSmtpServer, type SmtpServer } from "../../desktop-shared/src/testing/smtpServer";
import { newDataRoot, type RunningApp } from "./app";
import { startSecretService, type SecretServiceSession } from "./secretService";
import { startXvfb, type Display } from "./xvfb";

/** What a mail test file runs the application beside: a display, its keyring, a mail server and an empty data folder. */
export interface MailPeers {
  display: Display;
  secrets: SecretServiceSession;
  pki: TestPki;
  dovecot: DovecotPeer;
  dataRoot: string;
}

export interface MailPeersWithSmtp extends MailPeers {
  smtp: SmtpServer;
}

/**
 * Starts the peers side by side. The shipped binary trusts only public roots, so
 * the tests sign in without TLS, which only a server on 127.0.0.1 is allowed.
 * With `smtpPassword`, an SMTP submission server that takes it starts too.
 */
export async function startMailPeers(): Promise<MailPeers>;
export async function startMailPeers(options: { smtpPassword: string }): Promise<MailPeersWithSmtp>;
export async function startMailPeers(options: { smtpPassword?: string } = {}): Promise<MailPeers> {
  const pki = makeTestPki();
  const [display, secrets, dovecot, smtp] = await Promise.all([
    startXvfb(),
    startSecretService(),
    startDovecot(pki, { plaintext: true, configExtra: "ssl = no" }),
    options.smtpPassword === undefined ? undefined : startSmtpServer(pki, options.smtpPassword),
  ]);
  return { display, secrets, pki, dovecot, dataRoot: newDataRoot(), ...(smtp ? { smtp } : {}) };
}

/** Ends the application and whichever peers started, and removes the data folder. */
export async function stopMailPeers(
  peers: Partial<MailPeers> & { app?: RunningApp; smtp?: SmtpServer },
): Promise<void> {
  await peers.app?.stop();
  await Promise.all([
    peers.smtp?.stop(),
    peers.dovecot?.stop(),
    peers.secrets?.stop(),
    peers.display?.stop(),
  ]);
  peers.pki?.remove();
  if (peers.dataRoot) rmSync(peers.dataRoot, { recursive: true, force: true });
}

/** Creates the user's server folders, as a server a new user signs in to already has them. */
export function createMailboxes(dovecot: DovecotPeer, user: string, ...names: string[]): void {
  for (const name of names)
    execFileSync("doveadm", ["-c", dovecot.config, "mailbox", "create", "-u", user, name]);
}
