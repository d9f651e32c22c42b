import { createServer, type Server, type Socket } from "node:net";

/** What the server writes for one command (tag given, command without tag), or null for the default. */
export type ScriptedReply = (tag: string, command: string, socket: Socket) => string | null;

/**
 * A loopback IMAP server that misbehaves on cue: it greets, logs anyone in,
 * answers every command OK, and hands each command to `reply` first. For the
 * faults that no real server shows.
 */
export async function startScriptedImapServer(
  reply: ScriptedReply,
): Promise<{ port: number; stop(): Promise<void> }> {
  const sockets = new Set<Socket>();
  const server: Server = createServer((socket) => {
    sockets.add(socket);
    socket.on("close", () => sockets.delete(socket));
    socket.on("error", () => undefined);
    socket.setEncoding("latin1");
    socket.write("* OK [CAPABILITY IMAP4rev1 LITERAL+ UIDPLUS MOVE IDLE] scripted\r\n");
    let buffer = "";
    socket.on("data", (chunk: string) => {
      buffer += chunk;
      for (let end = buffer.indexOf("\r\n"); end >= 0; end = buffer.indexOf("\r\n")) {
        const line = buffer.slice(0, end);
        buffer = buffer.slice(end + 2);
        const space = line.indexOf(" ");
        if (space < 0) continue;
        const tag = line.slice(0, space);
        const command = line.slice(space + 1);
        const scripted = reply(tag, command, socket);
        if (scripted !== null) socket.write(scripted, "latin1");
        else if (/^CAPABILITY/i.test(command)) {
          socket.write(`* CAPABILITY IMAP4rev1 UIDPLUS MOVE IDLE\r\n${tag} OK done\r\n`);
        } else if (/^SELECT/i.test(command)) {
          socket.write(`* 3 EXISTS\r\n* OK [UIDVALIDITY 1] x\r\n${tag} OK [READ-WRITE] selected\r\n`);
        } else if (/^LOGOUT/i.test(command)) {
          socket.end(`* BYE bye\r\n${tag} OK done\r\n`);
        } else socket.write(`${tag} OK done\r\n`);
      }
    });
  });
  await new Promise<void>((done) => server.listen(0, "127.0.0.1", done));
  return {
    port: (server.address() as { port: number }).port,
    stop: () =>
      new Promise<void>((done) => {
        for (const socket of sockets) socket.destroy();
        server.close(() => done());
      }),
  };
}
