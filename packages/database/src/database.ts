import type { DatabaseDriver } from "./drivers/types";
import { DatabaseEventBus } from "./events/databaseEventBus";
import { Migrator, type MigratorRunOptions } from "./migrator";
import { ShutdownAwareDriver } from "./shutdownAwareDriver";

export interface OpenWithDriverOptions {
  migrator?: Migrator;
  runOptions?: MigratorRunOptions;
  /**
   * False for a page that only uses the store (the calendar popover): it
   * checks the schema is current and leaves migrating to the main page.
   */
  migrate?: boolean;
}

export class SchemaNotCurrentError extends Error {
  override readonly name = "SchemaNotCurrentError";
  constructor(readonly pendingVersions: readonly number[]) {
    super(
      `mail store schema is not current (pending ${pendingVersions.join(", ")}); the main window migrates it`,
    );
  }
}

/** The opened mail store: its guarded driver and its change events. */
export class Database {
  private constructor(
    readonly driver: ShutdownAwareDriver,
    readonly events: DatabaseEventBus,
  ) {}

  static async openWithDriver(
    driver: DatabaseDriver,
    options: OpenWithDriverOptions = {},
  ): Promise<Database> {
    const migrator = options.migrator ?? new Migrator();
    if (options.migrate ?? true) {
      await migrator.run(driver, options.runOptions);
    } else {
      const pending = await migrator.pending(driver);
      if (pending.length > 0) throw new SchemaNotCurrentError(pending.map((m) => m.version));
    }
    return new Database(new ShutdownAwareDriver(driver), new DatabaseEventBus());
  }

  /** Gate, drain, close: the shutdown barrier's last step. */
  close(): Promise<void> {
    return this.driver.close();
  }
}
