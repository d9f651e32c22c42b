export const APP_NAME = "Corvanta";
/** The mailer's own version, kept apart from the build version on purpose. */
export const APP_VERSION = "1.0.0";
/** The "X-Mailer" header of outgoing mail. */
export const X_MAILER = `${APP_NAME} ${APP_VERSION}`;
