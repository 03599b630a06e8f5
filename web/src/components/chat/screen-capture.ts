// One frame of a display capture as a PNG file.

function frameOf(track: MediaStreamTrack): Promise<Blob> {
  const video = document.createElement('video');
  video.muted = true;
  video.srcObject = new MediaStream([track]);
  return new Promise<Blob>((resolve, reject) => {
    video.onloadeddata = () => {
      const canvas = document.createElement('canvas');
      canvas.width = video.videoWidth;
      canvas.height = video.videoHeight;
      const context = canvas.getContext('2d');
      if (!context) return reject(new Error('no canvas'));
      context.drawImage(video, 0, 0, canvas.width, canvas.height);
      canvas.toBlob((blob) => (blob ? resolve(blob) : reject(new Error('no frame'))), 'image/png');
    };
    video.onerror = () => reject(new Error('no frame'));
    video.play().catch(reject);
  }).finally(() => {
    video.srcObject = null;
  });
}

// Rejects when capture is refused or unsupported. The capture is stopped once the frame is taken,
// whatever happens after.
export async function captureScreenshot(now = Date.now()): Promise<File> {
  // The cursor constraint is not in the DOM typings yet.
  const options = { video: { cursor: 'always' } } as DisplayMediaStreamOptions;
  const stream = await navigator.mediaDevices.getDisplayMedia(options);
  let frame: Blob;
  try {
    const [track] = stream.getVideoTracks();
    if (!track) throw new Error('no video track');
    frame = await frameOf(track);
  } finally {
    for (const track of stream.getTracks()) track.stop();
  }
  return new File([frame], `screenshot-${now}.png`, { type: 'image/png' });
}
