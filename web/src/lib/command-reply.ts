// A native command's reply read through its decoder where it enters the page. One that does not
// fit rejects as a failed command does, with the form of text the program gives a reply that does
// not decode.
import { DecodeError, type Decoder } from './decode';

export async function commandReply<T>(command: string, decoder: Decoder<T>, reply: Promise<unknown>): Promise<T> {
  const value = await reply;
  try {
    return decoder(value, '');
  } catch (error) {
    if (error instanceof DecodeError) throw new Error(`解析响应失败（${command}）: ${error.message}`);
    throw error;
  }
}
